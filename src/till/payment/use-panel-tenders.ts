import { offeredTenders, type TillTenderOption } from '@tarvo/caisse-core';
import { storedTraining } from '../../services/stored-identity.ts';
import { usePaymentTenders } from '../../services/payment-tenders.service.ts';
import { contextRulesOf, type TicketState } from '../ticket/ticket-state.ts';
import { panelTenders } from './panel-tenders.ts';

/** The panel's tiles from the shop's list; when the list cannot load, the built-in one, said so. */
export function usePanelTenders(ticket: Pick<TicketState, 'context'>): { options: TillTenderOption[]; enabledKeys: ReadonlySet<string> | null; loadFailed: boolean } {
  const list = usePaymentTenders();
  const shopList = list.data?.tenders ?? null;
  const rules = { schemesAllowed: contextRulesOf(ticket).schemes === 'allowed', training: storedTraining() !== null };
  return { options: panelTenders(shopList, rules), enabledKeys: offeredTenders(shopList, rules).enabledKeys, loadFailed: list.isError };
}
