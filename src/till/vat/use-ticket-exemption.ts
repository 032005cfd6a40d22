import { treatmentsOffered, vatRegimeOf, type VatCheck } from '@tarvo/caisse-core';
import { useMemo, useSyncExternalStore } from 'react';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useShopIdentity } from '../../printing/shop-identity.ts';
import { callService } from '../../services/remote-call.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { ticketExemption, type TicketExemption, type VatFacts } from './ticket-vat.ts';

/** The number check under way, shared by the ticket's VAT row and the payment panel. */
export interface CheckRun {
  /** The request the running check answers, or null. */
  readonly running: string | null;
  /** The text key of the last failed start, shown until the cashier tries again or the ticket changes. */
  readonly failureKey: string | null;
}

let run: CheckRun = { running: null, failureKey: null };
const listeners = new Set<() => void>();
export const checkRun = {
  get: () => run,
  set(next: CheckRun) {
    run = next;
    for (const listener of listeners) listener();
  },
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export const useCheckRun = () => useSyncExternalStore(checkRun.subscribe, checkRun.get);

export const requestVatCheck = (body: { vat_number: string; country_code?: string }) => callService<VatCheck>('/vat-checks', { body });

/** The ticket's exemption with what the shop, the user and the running check say. */
export function useTicketExemption(ticket: TicketState): { exemption: TicketExemption; shopCountry: string } {
  const shopCountry = useEstablishmentProfile().profile?.legal_country_code ?? 'FR';
  const regime = useShopIdentity().company?.vat_regime;
  const holdsRight = usePermissions().has('can_exempt_vat');
  const { running } = useCheckRun();
  const shopTreatments = useMemo(() => treatmentsOffered(shopCountry, vatRegimeOf(regime)), [shopCountry, regime]);
  const facts: VatFacts = { shopTreatments, holdsRight, shopCountry, checking: running !== null, now: new Date() };
  return { exemption: ticketExemption(ticket, facts), shopCountry };
}
