import { useQuery } from '@tanstack/react-query';
import { useDebouncedValue } from '../catalogue/list/use-debounced-value.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { previewSend } from './accountant.api.ts';

/** The message settles this long before its preview is asked for. */
export const PREVIEW_DELAY_MS = 400;
/** A preview of the same message is reused this long. */
export const PREVIEW_CACHE_MS = 60_000;

/** The e-mail as the accountant will get it, for the message once typing stops; asked once, never retried. */
export function useSendPreview(stagedId: string | null, message: string, enabled: boolean) {
  const { token } = useSession();
  const settled = useDebouncedValue(message.trim(), PREVIEW_DELAY_MS);
  return useQuery({
    queryKey: queryKey('accountantSendPreview', token, stagedId, settled),
    queryFn: () => previewSend(stagedId!, settled),
    enabled: enabled && stagedId !== null,
    staleTime: PREVIEW_CACHE_MS,
    gcTime: PREVIEW_CACHE_MS,
    retry: false,
    refetchOnWindowFocus: false,
  });
}
