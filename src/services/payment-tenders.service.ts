import type { OfferedTender } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { callService } from './remote-call.ts';
import { queryKey } from './query-keys.ts';
import { useSession } from './session.service.ts';

export interface PaymentTenders {
  readonly tenders: readonly OfferedTender[];
}

export const paymentTendersKey = (token: string | null) => queryKey('paymentTenders', token);

export const fetchPaymentTenders = () => callService<PaymentTenders>('/payment-tenders');

export const savePaymentTenders = (tenders: readonly OfferedTender[]) =>
  callService<PaymentTenders>('/payment-tenders', { method: 'PUT', body: { tenders: tenders.map(({ method, payment_scheme }) => ({ method, payment_scheme })) } });

/** The shop's offered tenders; a change on another till arrives as `payment_tenders.changed`. */
export function usePaymentTenders() {
  const { token } = useSession();
  return useQuery({ queryKey: paymentTendersKey(token), enabled: token !== null, queryFn: fetchPaymentTenders });
}
