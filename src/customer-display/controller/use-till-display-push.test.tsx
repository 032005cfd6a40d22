import type { PricedTicketLine, RuleTicketLine } from '@tarvo/caisse-core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { expect, it } from 'vitest';
import { panelFigures } from '../../till/payment/payment-lines.ts';
import { priceTicketState, type RuleApplier } from '../../till/ticket/ticket-lines.ts';
import { BLANK_TICKET, type TicketState } from '../../till/ticket/ticket-state.ts';
import { createDisplayAccess } from './display-access';
import { fakeDisplayLink } from './fake-display-link';
import { receiptDisplayLink } from '../../till/receipt/receipt-display-link.ts';
import { useTillDisplayPush, type TillDisplayInputs } from './use-till-display-push';

const noRules: RuleApplier = <L extends RuleTicketLine>(lines: readonly L[]) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null })) as PricedTicketLine<L>[];

const settling: TicketState = {
  ...BLANK_TICKET,
  context: {
    kind: 'balance',
    context: { orderId: 'o', productId: 'p', label: { productName: 'Vélo', variantLabel: null }, payCents: 5_000, expectedBalanceCents: 9_000, vatRate: 20, customerId: null },
  },
};

function inputsFor(ticket: TicketState, success: TillDisplayInputs['success'] = null): TillDisplayInputs {
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });
  return { ticket, priced, paymentOpen: false, lines: [], figures: panelFigures([], priced.totalCents), currency: 'EUR', terminalPendingCents: null, success };
}

it('shows the till’s screen when it changes, the done screen keeping the kind of the sale and taking the receipt panel’s state', () => {
  const { link, posted, shown } = fakeDisplayLink();
  const access = createDisplayAccess({ setting: 'desktop', inTraining: () => false, createLink: () => link });
  access.use((controller) => controller.setIdentity({ shop: { name: 'Atelier', logoUrl: null }, money: { currency: 'EUR', locale: 'fr', legalCountryCode: 'FR' } }));
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const { rerender } = renderHook((inputs: TillDisplayInputs) => useTillDisplayPush(inputs, access), { wrapper, initialProps: inputsFor(settling) });
  expect(shown()).toMatchObject({ type: 'cart', kind: 'balance' });

  rerender(inputsFor(settling));
  expect(posted).toHaveLength(1);

  // The sale is recorded and the ticket emptied at once.
  const sold = inputsFor(BLANK_TICKET, { kind: 'sale', receiptNumber: 'T-9', totalTtcCents: 5_000, changeCents: 0 });
  rerender(sold);
  expect(shown()).toMatchObject({ type: 'done', doneId: 'sale-T-9', kind: 'balance', receipt: { offered: [] } });

  const panel = receiptDisplayLink.open('sale-T-9', { chooseMode: () => {}, typeAddress: () => {} });
  act(() => panel.publish({ mode: 'qr', qrUrl: 'https://r/T-9', email: null }));
  // Without a known operator the receipt cannot go by e-mail.
  expect(shown()).toMatchObject({ type: 'done', receipt: { offered: ['none', 'print', 'qr'], mode: 'qr', qrUrl: 'https://r/T-9', consentOffered: false } });
  // Printed, the receipt is settled: the customer keeps the thanks, with nothing left to pick.
  act(() => panel.publish({ mode: 'print', qrUrl: null, email: null }));
  expect(shown()).toMatchObject({ type: 'done', doneId: 'sale-T-9', receipt: { offered: [] } });
  act(() => panel.close());
});
