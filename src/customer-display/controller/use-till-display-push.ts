import { wirePayments } from '../../till/payment/payment-lines.ts';
import type { PanelFigures, PaymentLine } from '../../till/payment/payment-lines.ts';
import { customerDisplayFeed } from '../../till/ticket/display-feed.ts';
import { displayTradeIn } from '../../till/trade-in/trade-in-drafts.ts';
import type { PricedTicket } from '../../till/ticket/ticket-lines.ts';
import type { TicketState } from '../../till/ticket/ticket-state.ts';
import type { CurrencyCode } from '@tarvo/caisse-core';
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { usePermissions } from '../../permissions/use-permissions.ts';
import type { DisplayKind, DisplayScreen } from '../protocol';
import { customerDisplay, type DisplayAccess } from './display-access';
import { receiptDisplayLink } from '../../till/receipt/receipt-display-link.ts';
import { buildDisplayScreen, receiptPartOf, type DisplayReturnPanel, type DisplaySuccess } from './screen-builder';
import { useDisplayShopSettings } from './shop-settings';

/** What the till's payment panel knows of the sale, which is all the display needs. */
export interface TillDisplayInputs {
  ticket: TicketState;
  priced: PricedTicket;
  paymentOpen: boolean;
  lines: readonly PaymentLine[];
  figures: PanelFigures;
  currency: CurrencyCode;
  /** The amount a terminal payment waits for on the reader. */
  terminalPendingCents: number | null;
  success: DisplaySuccess | null;
  /** What a return on the ticket gives back and, for an exchange, what is left to collect. */
  returnPanel?: DisplayReturnPanel | null;
}

const cashRoundingOf = (lines: readonly PaymentLine[], currency: CurrencyCode) =>
  wirePayments(lines, currency).find((payment) => payment.method === 'cash_rounding')?.amount_cents ?? 0;

/** Builds the customer's base screen on every render and shows it when it changed. */
export function useTillDisplayPush(inputs: TillDisplayInputs, access: DisplayAccess = customerDisplay): void {
  const permissions = usePermissions();
  const settings = useDisplayShopSettings();
  useSyncExternalStore(receiptDisplayLink.subscribe, receiptDisplayLink.changeCount);
  // A done screen keeps the kind of the sale that ended, not the blank ticket behind it.
  const kind = useRef<DisplayKind>('sale');
  const shown = useRef<string | null>(null);

  let screen: DisplayScreen | null = null;
  try {
    const offer = {
      canEmailDocuments: permissions.has('can_email_documents'),
      canSell: permissions.has('can_sell'),
      offerReceiptEmail: settings.offerReceiptEmail,
      offerReceiptQr: settings.offerReceiptQr,
    };
    const { ticket, priced, paymentOpen, lines, figures, currency, terminalPendingCents, success, returnPanel = null } = inputs;
    screen = buildDisplayScreen({
      ticket: customerDisplayFeed(ticket, priced, paymentOpen ? figures : null),
      payment: paymentOpen ? { figures, lines, cashRoundingCents: cashRoundingOf(lines, currency), terminalPendingCents } : null,
      returnPanel,
      tradeIn: displayTradeIn(ticket.tradeIn, priced.totalCents),
      success,
      successKind: kind.current,
      receiptFor: (doneId) => receiptPartOf(receiptDisplayLink.stateOf(doneId), offer),
    });
    if (screen.type === 'cart' || screen.type === 'payment') kind.current = screen.kind;
  } catch {
    // A sale state the builder cannot read leaves the customer's screen as it was.
    screen = null;
  }

  const json = screen === null ? null : JSON.stringify(screen);
  useEffect(() => {
    if (json === null || json === shown.current) return;
    shown.current = json;
    access.use((controller) => controller.show(JSON.parse(json) as DisplayScreen));
  }, [json, access]);
}
