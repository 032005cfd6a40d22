/** The remote-service calls of the journal refund: the lines left to refund, the refund itself and the restock after it. */
import { useQuery, useQueryClient } from '@tanstack/react-query';
import type {
  CardRefundSource,
  JournalRefundRequest,
  KeyedCardRefund,
  RefundableLine,
  RefundablePack,
  RefundLeg,
  RefundMode,
  RefundRemainderMode,
  RestoreSource,
  TenderRefund,
  TradeInShareSource,
} from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import type { SaleRecord } from '../drawer/sale-record.api.ts';

/** What the sale record tells the refund form: what may go back and where. */
export interface SaleRefundCapacities {
  /** A booking's sale, or a quote's deposit: its app tenders are not refunded in the app from here. */
  readonly settles_booking: boolean;
  readonly linked_to_booking: boolean;
  readonly quote_deposit: boolean;
  readonly card_refund: { readonly sources: readonly CardRefundSource[] } | null;
  readonly keyed_card_refund: KeyedCardRefund | null;
  readonly tender_refunds: readonly TenderRefund[];
  readonly restore_sources: readonly RestoreSource[];
  readonly trade_in_share_source: TradeInShareSource | null;
}

/** The sale record's refund fields, as the service adds them to the sale. */
export interface SaleRefundFields {
  readonly card_refund?: { readonly sources: readonly CardRefundSource[] } | null;
  readonly keyed_card_refund?: KeyedCardRefund | null;
  readonly tender_refunds?: readonly TenderRefund[];
  readonly restore_sources?: readonly RestoreSource[];
  readonly trade_in_share_source?: TradeInShareSource | null;
  readonly quote_deposit?: boolean;
}

export function capacitiesOf(sale: SaleRecord & SaleRefundFields, linkedToBooking: boolean): SaleRefundCapacities {
  return {
    settles_booking: Boolean(sale.settles_booking),
    linked_to_booking: linkedToBooking,
    quote_deposit: sale.quote_deposit === true,
    card_refund: sale.card_refund ?? null,
    keyed_card_refund: sale.keyed_card_refund ?? null,
    tender_refunds: sale.tender_refunds ?? [],
    restore_sources: sale.restore_sources ?? [],
    trade_in_share_source: sale.trade_in_share_source ?? null,
  };
}

export interface RefundableLines {
  readonly lines: readonly RefundableLine[];
  readonly packs: readonly RefundablePack[];
}

/** The lines left to refund; the packs, when the answer leaves them out, as many as the sale sold, capped by their lines. */
export function useRefundableLines(saleEntryId: string, sale: SaleRecord) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('refundableLines', token, saleEntryId),
    enabled: token !== null,
    retry: false,
    queryFn: async (): Promise<RefundableLines> => {
      const answer = await fetchRefundableLines(saleEntryId);
      const packs = answer.packs ?? sale.packs.map((pack) => ({ sale_pack_id: pack.id, quantity: pack.quantity, refundable_quantity: pack.quantity }));
      return { lines: answer.lines, packs: packs.filter((pack) => answer.lines.some((line) => line.sale_pack_id === pack.sale_pack_id)) };
    },
  });
}

/** A card part the card refused, given back by the remainder mode instead. */
export interface DeclinedCardPart {
  readonly pi_row_id: string;
  readonly amount_cents: number;
  readonly brand: string | null;
  readonly last4: string | null;
  readonly fallback: RefundRemainderMode;
}

export interface JournalRefundReply {
  readonly journal_entry_id: string;
  readonly mode: RefundMode;
  readonly amount_cents: number;
  readonly receipt_number: string | null;
  readonly remainder_mode: RefundRemainderMode | null;
  readonly credit_note: { readonly code: string; readonly remaining_cents: number } | null;
  readonly settlement: {
    readonly legs: readonly RefundLeg[];
    readonly declined: readonly DeclinedCardPart[];
    readonly trade_in_share_cents: number;
    readonly trade_in_degraded: boolean;
  };
}

export const fetchRefundableLines = (saleEntryId: string) => callService<{ lines: RefundableLine[]; packs?: RefundablePack[] }>(`/sale/${pathPart(saleEntryId)}/refundable-lines`);

export const postJournalRefund = (saleEntryId: string, body: JournalRefundRequest) =>
  callService<JournalRefundReply>(`/sale/${pathPart(saleEntryId)}/refund`, { method: 'POST', body });

/** Units of a refunded line put back on the shelf. */
export interface RestockUnits {
  readonly sale_line_id: string;
  readonly quantity: number;
}

export const postRestock = (refundEntryId: string, units: readonly RestockUnits[]) =>
  callService<unknown>(`/sale/refund/${pathPart(refundEntryId)}/restock`, { method: 'POST', body: { units } });

/** Families a recorded refund changes: the journal, quotes, the customer's history and figures, product sales, related records, the drawer, the sale. */
const REFUND_FAMILIES = ['journal', 'quotes', 'quote-detail', 'customer-history', 'customer-stats', 'product-sales', 'record-related', 'session', 'sale-detail', 'refundable-lines', 'restockable'];

export function useRefundInvalidation() {
  const client = useQueryClient();
  return () => Promise.all(REFUND_FAMILIES.map((family) => client.invalidateQueries({ queryKey: [family] }))).then(() => undefined);
}
