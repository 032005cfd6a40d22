import { useQuery, useQueryClient } from '@tanstack/react-query';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { exportedFile } from '../../stock/stock.api.ts';
import type { CardReader } from '../../till/terminal/card-payments.api.ts';

export interface TerminalConfiguration {
  account: { stripe_account_id: string; charges_enabled: boolean } | null;
  location: { id: string } | null;
  shop_address: { line1: string | null; line2: string | null; postal_code: string | null; city: string | null; country_code: string; complete: boolean };
  reader_count: number;
}

export interface AccountStatus {
  linked: boolean;
  account_id: string | null;
  charges_enabled: boolean;
  details_submitted: boolean;
  billing_customer_missing: boolean;
}

export interface ReaderTest {
  resolves: boolean;
  compatible: boolean;
  attached_to_shop: boolean;
  online: boolean;
  idle: boolean;
  code_displayed: boolean;
  code: string | null;
}

export interface Payout {
  id: string;
  day: string;
  gross_cents: number;
  fee_cents: number;
  amount_cents: number;
  transaction_count: number;
}

const part = encodeURIComponent;
const BASE = '/caisse/settings/stripe';

export function useTerminalConfiguration() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('stripeConfig', token), enabled: token !== null, queryFn: () => callService<TerminalConfiguration>(BASE) });
}

export function useAccountStatus() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('stripeAccountStatus', token), enabled: token !== null, queryFn: () => callService<AccountStatus>(`${BASE}/account-status`) });
}

export function useShopReaders() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('stripeReaders', token), enabled: token !== null, queryFn: () => callService<CardReader[]>(`${BASE}/readers`) });
}

export function usePayouts(enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stripePayouts', token),
    enabled: token !== null && enabled,
    queryFn: () => callService<{ payouts: Payout[]; next_cursor: string | null }>(`${BASE}/payouts?limit=20`),
  });
}

/** After a change of the terminal's settings every block of the page reads again. */
export function useReloadTerminalSettings(): () => Promise<void> {
  const client = useQueryClient();
  const { token } = useSession();
  return async () => {
    await Promise.all(
      (['stripeConfig', 'stripeAccountStatus', 'stripeReaders', 'stripePayouts'] as const).map((name) => client.invalidateQueries({ queryKey: queryKey(name, token) })),
    );
  };
}

export const testConnection = () => callService<{ ok: boolean }>(`${BASE}/test-connection`, { body: {} });
export const configureLocation = () => callService<TerminalConfiguration>(`${BASE}/location`, { body: {} });
export const pairReader = (registrationCode: string, label: string) =>
  callService<CardReader>(`${BASE}/readers`, { body: { registration_code: registrationCode, ...(label ? { label } : {}) } });
export const forgetReader = (id: string) => callService<void>(`${BASE}/readers/${part(id)}`, { method: 'DELETE' });
export const testReader = (id: string) => callService<ReaderTest>(`${BASE}/readers/${part(id)}/test`, { body: {} });
export const clearReaderTest = (id: string) => callService<void>(`${BASE}/readers/${part(id)}/test/clear`, { body: {} });
export const chooseThisTillReader = (readerId: string | null) => callService<CardReader[]>(`${BASE}/this-till-reader`, { method: 'PUT', body: { reader_id: readerId } });
export const onboardingLink = () => callService<{ url: string }>(`${BASE}/onboarding-link`, { body: {} });

export const payoutInvoice = (id: string) => exportedFile(`${BASE}/payouts/${part(id)}/invoice.pdf`, `commissions-${id}.pdf`);
/** Saved under its fixed name, whatever the answer calls it. */
export const payoutCommissions = async (id: string) => ({ ...(await exportedFile(`${BASE}/payouts/${part(id)}/commissions.csv`, '')), name: `commissions-${id}.csv` });
