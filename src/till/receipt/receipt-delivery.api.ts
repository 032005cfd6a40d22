/** The remote-service calls of receipt delivery: the shop's default mode, the receipt link and the consent to offers. */
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { notReadyOr } from '../../printing/flows/print-calls.ts';
import { RECEIPT_MODES, type ReceiptMode } from './delivery-state.ts';

export interface ReceiptDeliverySetting {
  receipt_delivery_default: ReceiptMode | null;
}

const part = (value: string) => encodeURIComponent(value);
const PATH = '/establishments/me/receipt-delivery';

/** A mode the till does not know counts as none set. */
export const defaultModeOf = (setting: ReceiptDeliverySetting | undefined): ReceiptMode | null => {
  const mode = setting?.receipt_delivery_default;
  return mode && (RECEIPT_MODES as readonly string[]).includes(mode) ? mode : null;
};

export function useReceiptDeliverySetting() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('receiptDeliverySettings', token),
    enabled: token !== null,
    queryFn: () => callService<ReceiptDeliverySetting>(PATH),
  });
}

export function useSaveReceiptDeliverySetting() {
  const { token } = useSession();
  const client = useQueryClient();
  return async (mode: ReceiptMode | null) => {
    const saved = await callService<ReceiptDeliverySetting>(PATH, { method: 'PUT', body: { receipt_delivery_default: mode } });
    client.setQueryData(queryKey('receiptDeliverySettings', token), saved);
    return saved;
  };
}

/** The public address of the sale receipt's PDF; a receipt still in the making is not ready. */
export async function saleReceiptLink(saleId: string): Promise<string> {
  try {
    return (await callService<{ url: string }>(`/sales/${part(saleId)}/receipt/link`, { method: 'POST' })).url;
  } catch (error) {
    throw notReadyOr(error);
  }
}

export type ConsentOutcome = 'recorded' | 'mismatch' | 'failed';

export async function recordReceiptConsent(saleId: string, email: string): Promise<ConsentOutcome> {
  try {
    await callService(`/sales/${part(saleId)}/receipt-consent`, { body: { email } });
    return 'recorded';
  } catch (error) {
    return error instanceof Error && error.message.includes('CONSENT_EMAIL_MISMATCH') ? 'mismatch' : 'failed';
  }
}
