// The customer's screen during a return: what comes back and, for an exchange, what is left to
// pay; then the return's done screen.

import type { ExchangeSettlementResult } from '@tarvo/caisse-core';
import { useTillDisplayPush } from '../../customer-display/controller/use-till-display-push.ts';
import type { DisplayReturnPanel, DisplaySuccess } from '../../customer-display/controller/screen-builder';
import { activeCurrency } from '../../money';
import { panelFigures } from '../payment/payment-lines.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import { BLANK_TICKET, type TicketState } from '../ticket/ticket-state.ts';
import type { DoneReturn } from './use-return-recording.ts';

const NO_FIGURES = panelFigures([], 0);

export function displayReturnPanel(returnedCents: number, settlement: ExchangeSettlementResult): DisplayReturnPanel {
  const exchange = settlement.ok && settlement.newTotalCents > 0 ? { newTotalCents: settlement.newTotalCents, toCollectCents: settlement.toCollectCents, owedCents: settlement.cashOutCents } : null;
  return { refundCents: returnedCents, exchange };
}

export function displayReturnDone(done: DoneReturn, at: number): DisplaySuccess {
  return {
    kind: 'return',
    receiptNumber: done.refund_receipt_number,
    issuedAtMs: at,
    refundedCents: done.refund.amount_cents,
    creditNote: done.refund.credit_note ? { code: done.refund.credit_note.code, remainingCents: done.settlement.leftover_cents } : null,
    tradeInReturned: [],
    exchange: done.sale ? { receiptNumber: done.sale.receipt_number, totalTtcCents: done.sale.total_ttc_cents, changeCents: done.changeCents } : null,
  };
}

/** Pushes the return's screen (or its done screen) while the payment panel, which pushes a sale's, is not shown. */
export function useReturnDisplay(ticket: TicketState, priced: PricedTicket, returnPanel: DisplayReturnPanel | null, success: DisplaySuccess | null) {
  useTillDisplayPush({
    ticket: success ? BLANK_TICKET : ticket,
    priced,
    paymentOpen: false,
    lines: [],
    figures: NO_FIGURES,
    currency: activeCurrency(),
    terminalPendingCents: null,
    success,
    returnPanel,
  });
}
