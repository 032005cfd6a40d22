import { useQuery, useQueryClient } from '@tanstack/react-query';
import { callService } from '../../services/remote-call.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import type { MessageTemplate } from './template-model.ts';

export type TemplateChange = { enabled: boolean } | { paragraphs: Record<string, string>; default_locale: string };

/** The shop's document message templates. */
export function useDocumentTemplates() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerMessages', token),
    enabled: token !== null,
    queryFn: () => callService<MessageTemplate[]>('/customer-messages'),
  });
}

/** Saves one item and puts the service's answer in place of the cached one. */
export function useSaveTemplate() {
  const { token } = useSession();
  const client = useQueryClient();
  return async (kind: string, change: TemplateChange): Promise<MessageTemplate> => {
    const saved = await callService<MessageTemplate>(`/customer-messages/${encodeURIComponent(kind)}`, { method: 'PUT', body: change });
    client.setQueryData<MessageTemplate[]>(queryKey('customerMessages', token), (items) =>
      items?.some((item) => item.kind === kind) ? items.map((item) => (item.kind === kind ? saved : item)) : [...(items ?? []), saved],
    );
    return saved;
  };
}
