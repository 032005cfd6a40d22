import { useQuery, useQueryClient } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';

export interface GiftCardSettings {
  readonly gift_card_validity_months: number;
  readonly sells_gift_cards: boolean;
  /** The shop's gift-card article, which the till's gift-card tile sells. */
  readonly gift_card_product_id?: string | null;
}

const PATH = '/establishments/me/gift-cards';

export function useGiftCardSettings() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('giftCardSettings', token), enabled: token !== null, queryFn: () => callService<GiftCardSettings>(PATH) });
}

export function useSaveGiftCardSettings() {
  const { token } = useSession();
  const client = useQueryClient();
  return async (settings: GiftCardSettings) => {
    const saved = await callService<GiftCardSettings>(PATH, { method: 'PUT', body: settings });
    client.setQueryData(queryKey('giftCardSettings', token), saved);
    return saved;
  };
}

export interface CardDesign {
  readonly name: string | null;
  readonly color: string;
  readonly lines: readonly string[];
  readonly verso: string | null;
  readonly show_logo: boolean;
  readonly has_background: boolean;
}

const DESIGN_PATH = '/establishments/me/gift-card-design';

export const fetchCardDesign = () => callService<CardDesign>(DESIGN_PATH);

export const saveCardDesign = (design: Omit<CardDesign, 'has_background'>) => callService<CardDesign>(DESIGN_PATH, { method: 'PUT', body: design });

export function uploadCardBackground(file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<CardDesign>(`${DESIGN_PATH}/background`, { method: 'PUT', body: form });
}

export const removeCardBackground = () => callService<CardDesign>(`${DESIGN_PATH}/background`, { method: 'DELETE' });
