// The return a ticket prepares: the sale it takes back, what of it is chosen, and how the money goes.

import type { RefundMode, RefundReasonCode, RefundRemainderMode, TradeInOutcome } from '@tarvo/caisse-core';
import type { TicketState } from '../ticket/ticket-state.ts';

/** A sale line chosen for the return: how many of its units, and which serialised ones. */
export interface ReturnLineChoice {
  readonly saleLineId: string;
  readonly quantity: number;
  readonly unitIds: readonly string[];
}

export interface ReturnPackChoice {
  readonly salePackId: string;
  readonly quantity: number;
}

export interface ReturnSelection {
  readonly lines: readonly ReturnLineChoice[];
  readonly packs: readonly ReturnPackChoice[];
}

/** How the returned amount goes back, when the cashier has to choose. */
export type ReturnChoice = RefundMode;

/** Where what the card cannot take goes. */
export type ReturnRemainder = RefundRemainderMode;

export interface ReturnReason {
  readonly code: RefundReasonCode;
  readonly note: string;
}

/** A return sent whose outcome is not known: retried with the same key, or abandoned on purpose. */
export interface PendingReturn {
  readonly idempotencyKey: string;
  readonly body: Readonly<Record<string, unknown>>;
}

export interface ReturnContext {
  readonly saleId: string;
  readonly saleEntryId: string;
  readonly receiptNumber: string;
  readonly occurredAt: string;
  readonly customerId: string | null;
  readonly customerName: string | null;
  readonly selection: ReturnSelection;
  readonly choice: ReturnChoice | null;
  readonly remainder: ReturnRemainder | null;
  /** The app a `tender_manual` choice refunds in. */
  readonly tenderScheme: string | null;
  readonly reason: ReturnReason | null;
  /** Per object traded in against the sale; an object not named stays with the shop (`avoir`). */
  readonly tradeInOutcomes: Readonly<Record<string, TradeInOutcome>>;
  /** The refund was recorded, its replacement sale was not. */
  readonly partial: boolean;
  readonly pending: PendingReturn | null;
}

export const EMPTY_SELECTION: ReturnSelection = { lines: [], packs: [] };

export const selectionIsEmpty = (selection: ReturnSelection) => !selection.lines.some((line) => line.quantity > 0) && !selection.packs.some((pack) => pack.quantity > 0);

/** A return was sent and its outcome is not known (or its new sale is still to record): its ticket stays as sent. */
export const returnSent = (ticket: Pick<TicketState, 'context'>) => ticket.context?.kind === 'return' && (ticket.context.context.pending !== null || ticket.context.context.partial);
