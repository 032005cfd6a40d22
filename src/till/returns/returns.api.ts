// The sale a return takes back, as the service reads it: by its id, or by a receipt's code.

import type { RefundableLine, RefundablePack, TradeInReturnObject, TradeInShareSource } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { callService, ServiceAnswerError } from '../../services/remote-call.ts';

export interface ReturnableLine extends RefundableLine {
  readonly product_id: string | null;
  readonly variant_id: string | null;
  readonly product_name: string;
  readonly variant_label: string | null;
  readonly unit_ttc_cents: number;
  readonly vat_rate: number;
  readonly units: readonly { readonly id: string; readonly identifier: string | null }[];
}

export interface ReturnablePack extends RefundablePack {
  readonly pack_product_id: string;
  readonly name: string;
  readonly total_ttc_cents: number;
}

export interface ReturnTradeInObject extends TradeInReturnObject {
  readonly label: string;
  readonly register_no: number;
}

/** The trade-in that paid part of the sale, and what earlier returns gave back of it. */
export interface ReturnTradeIn extends TradeInShareSource {
  readonly objects: readonly ReturnTradeInObject[];
}

export interface ReturnableSale {
  readonly sale_id: string;
  readonly sale_entry_id: string;
  readonly receipt_number: string;
  readonly occurred_at: string;
  readonly customer: { readonly id: string; readonly name: string } | null;
  readonly returnable: boolean;
  readonly refundable_total_cents: number;
  readonly lines: readonly ReturnableLine[];
  readonly packs: readonly ReturnablePack[];
  readonly trade_in: ReturnTradeIn | null;
}

export const returnableSaleKey = (saleId: string) => ['returns', 'sale', saleId] as const;

export const fetchReturnableSale = (saleId: string) => callService<ReturnableSale>(`/returns/sale/${pathPart(saleId)}`);

/** Why a receipt code found no sale to return, as the cashier is told. */
export type TicketLookupFailure = 'not_found' | 'other_shop' | 'invalid' | 'failed';

const LOOKUP_FAILURES: readonly [string, TicketLookupFailure][] = [
  ['TICKET_NOT_FOUND', 'not_found'],
  ['TICKET_OTHER_SHOP', 'other_shop'],
  ['TICKET_CODE_INVALID', 'invalid'],
];

export function ticketLookupFailureOf(error: unknown): TicketLookupFailure {
  if (!(error instanceof ServiceAnswerError)) return 'failed';
  return LOOKUP_FAILURES.find(([code]) => error.message.startsWith(code))?.[1] ?? 'failed';
}

export const fetchReturnableSaleByCode = (code: string) => callService<ReturnableSale>(`/returns/ticket/${pathPart(code.trim())}`);

export interface ReturnPrecheck {
  readonly refusal: string | null;
  readonly settlement: import('@tarvo/caisse-core').ReturnSettlementWire | null;
}

export const precheckReturn = (body: object) => callService<ReturnPrecheck>('/returns/precheck', { body });

/** A traded-in object the return gave back, or whose share it paid back in cash. */
export interface ReturnedTradeIn {
  readonly trade_in_id: string;
  readonly label: string | null;
  readonly share_cents: number;
  readonly outcome: 'give_back' | 'money';
}

/** An object asked back or paid back that stayed as credit, and why. */
export interface TradeInNotice {
  readonly trade_in_id: string;
  readonly label: string | null;
  readonly requested: string;
  readonly reason: string;
}

export interface RecordedReturn {
  readonly state: 'recorded' | 'refund_only';
  readonly refund: {
    readonly journal_entry_id: string;
    readonly amount_cents: number;
    readonly mode: string;
    readonly receipt_number: string;
    readonly credit_note: { readonly code: string; readonly remaining_cents: number } | null;
    readonly settlement: {
      readonly legs: readonly { readonly method: string; readonly amount_cents: number }[];
      readonly trade_in_unwound?: readonly ReturnedTradeIn[];
      readonly trade_in_notices?: readonly TradeInNotice[];
    };
  };
  readonly refund_receipt_number: string;
  readonly settlement: { readonly credit_applied_cents: number; readonly leftover_cents: number; readonly cash_out_cents: number; readonly to_collect_cents: number };
  readonly sale?: {
    readonly id: string;
    readonly receipt_number: string;
    readonly total_ttc_cents: number;
    readonly lines: readonly { readonly product_name: string; readonly variant_label?: string | null; readonly quantity: number; readonly line_ttc_cents: number }[];
    /** As recorded: the till's tenders, then the credit and cash the return paid with. */
    readonly payments: readonly { readonly method: string; readonly payment_scheme: string | null; readonly amount_cents: number }[];
  };
  readonly failure?: { readonly code: string };
}

/** Records the return; a kept refund whose new sale failed comes back as `refund_only`, not as an error. */
export async function submitReturn(body: object): Promise<RecordedReturn> {
  try {
    return await callService<RecordedReturn>('/returns', { body, timeoutMs: 30_000 });
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.body.state === 'refund_only') return error.body as unknown as RecordedReturn;
    throw error;
  }
}
