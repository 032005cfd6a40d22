import { isValidReviewUrl } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { DEFAULT_DISPLAY_SHOP_SETTINGS, type DisplayShopSettings } from '../protocol';

/** GET `/establishments/me/customer-display` as the service answers it. */
export interface CustomerDisplayRecord {
  welcome_line_1: string | null;
  welcome_line_2: string | null;
  thanks_message: string | null;
  review_url: string | null;
  review_caption: string | null;
  offer_self_entry: boolean;
  offer_language_menu: boolean;
  offer_receipt_email: boolean;
  offer_receipt_qr: boolean;
}

const textOf = (value: string | null | undefined) => value?.trim() || null;

/** What the displays are told of the shop's record: texts trimmed, a review link only when valid, its caption only with it. */
export function displayShopSettingsOf(record: CustomerDisplayRecord | null | undefined): DisplayShopSettings {
  if (!record) return DEFAULT_DISPLAY_SHOP_SETTINGS;
  const url = textOf(record.review_url);
  const reviewUrl = url !== null && isValidReviewUrl(url) ? url : null;
  return {
    welcomeLine1: textOf(record.welcome_line_1),
    welcomeLine2: textOf(record.welcome_line_2),
    thanksMessage: textOf(record.thanks_message),
    reviewUrl,
    reviewCaption: reviewUrl === null ? null : textOf(record.review_caption),
    offerSelfEntry: record.offer_self_entry,
    offerLanguageMenu: record.offer_language_menu,
    offerReceiptEmail: record.offer_receipt_email,
    offerReceiptQr: record.offer_receipt_qr,
  };
}

/** The shop's stored record, read once signed in. */
export function useCustomerDisplayRecord() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerDisplaySettings', token),
    enabled: token !== null,
    queryFn: () => callService<CustomerDisplayRecord>('/establishments/me/customer-display'),
  });
}

/** PUT of the whole record; the answer replaces the cached one, so this till's displays take it at once. */
export function useSaveCustomerDisplayRecord(): (body: CustomerDisplayRecord) => Promise<CustomerDisplayRecord> {
  const { token } = useSession();
  const client = useQueryClient();
  return async (body) => {
    const saved = await callService<CustomerDisplayRecord>('/establishments/me/customer-display', { method: 'PUT', body });
    client.setQueryData(queryKey('customerDisplaySettings', token), saved);
    return saved;
  };
}

/** The shop's display settings once signed in; the defaults while there is no answer. */
export function useDisplayShopSettings(): DisplayShopSettings {
  const query = useCustomerDisplayRecord();
  return useMemo(() => displayShopSettingsOf(query.data), [query.data]);
}
