/** The remote-service calls of the journal refund: the lines left to refund, the refund itself and the restock after it. */
import { useQuery, useQueryClient } from '@tanstack/react-query';
import type {
  CardRefundSource,
  JournalRefundRequest,
  KeyedCardRefund,
  RefundableLine,
  RefundablePack,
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

/** A line left to refund, with the name it was sold under. */
export interface NamedRefundableLine extends RefundableLine {
  readonly product_name: string;
  readonly variant_label?: string | null;
}

export interface NamedRefundablePack extends RefundablePack {
  readonly name: string;
}

export interface RefundableLines {
  readonly lines: readonly NamedRefundableLine[];
  readonly packs: readonly NamedRefundablePack[];
}

/** The lines and packs left to refund on a sale entry. */
export function useRefundableLines(saleEntryId: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('refundableLines', token, saleEntryId),
    enabled: token !== null,
    retry: false,
    queryFn: () => fetchRefundableLines(saleEntryId),
  });
}

/** A card part the card refused, given back by the remainder mode instead. */
export interface DeclinedCardPart {
  readonly pi_row_id: string;
  readonly amount_cents: number;
  readonly brand: string | null;
  readonly last4: string | null;
  readonly failure_code: string;
}

/** A leg as the refund's entry seals it, named by the method that gave the money back. */
export interface SettledLeg {
  readonly method: 'stored_value_restore' | 'credit_note' | 'trade_in_return' | 'card' | 'card_manual' | 'tender_manual' | 'cash';
  readonly amount_cents: number;
  readonly brand?: string | null;
  readonly last4?: string | null;
  readonly payment_scheme?: string;
}

export interface JournalRefundReply {
  readonly journal_entry_id: string;
  readonly mode: RefundMode;
  readonly amount_cents: number;
  readonly receipt_number: string | null;
  readonly remainder_mode: RefundRemainderMode | null;
  readonly credit_note: { readonly code: string; readonly remaining_cents: number } | null;
  readonly settlement: {
    readonly legs: readonly SettledLeg[];
    readonly declined: readonly DeclinedCardPart[];
    readonly trade_in_share_cents: number;
    readonly trade_in_degraded: boolean;
  };
}

export const fetchRefundableLines = (saleEntryId: string) => callService<RefundableLines>(`/sale/${pathPart(saleEntryId)}/refundable-lines`);

export const postJournalRefund = (saleEntryId: string, body: JournalRefundRequest) =>
  callService<JournalRefundReply>(`/sale/${pathPart(saleEntryId)}/refund`, { method: 'POST', body });

/** Puts back in stock that many of the units a refund took back. */
export const postRestock = (refundEntryId: string, units: number) =>
  callService<unknown>(`/sale/refund/${pathPart(refundEntryId)}/restock`, { method: 'POST', body: { units } });

/**
 * Families a recorded refund changes: the journal, quotes, the customer's history and figures,
 * product sales, related records, the drawer, the sale, the booking it settles and the gift cards
 * and credit notes it restores or issues.
 */
const REFUND_FAMILIES = [
  'journal', 'quotes', 'quote-detail', 'customer-history', 'customer-stats', 'product-sales', 'record-related', 'session', 'sale-detail', 'refundable-lines', 'restockable',
  'reservation-bookings', 'stored-value',
];

export function useRefundInvalidation() {
  const client = useQueryClient();
  return () => Promise.all(REFUND_FAMILIES.map((family) => client.invalidateQueries({ queryKey: [family] }))).then(() => undefined);
}
