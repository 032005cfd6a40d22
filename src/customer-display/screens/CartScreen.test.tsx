import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { PaymentScreen } from '../protocol';
import { CartScreen } from './CartScreen';
import { DisplayKitProvider, makeDisplayKit } from './display-context';

const kit = (language: string) =>
  makeDisplayKit({ language, money: { currency: 'EUR', locale: language, legalCountryCode: 'FR' }, unit: 1, zoom: 100, send: () => undefined, setLanguage: () => undefined });

const screen = (change: Partial<PaymentScreen>): PaymentScreen => ({
  type: 'payment',
  kind: 'sale',
  lines: [
    { key: 'line-0', label: 'Casque', role: 'article', quantity: 1, unitTtcCents: 6000, grossTtcCents: 6000, reductionCents: 900, netTtcCents: 5100 },
    { key: 'line-1', label: 'Solde commande 12', role: 'balance', quantity: 1, unitTtcCents: null, grossTtcCents: 2000, reductionCents: 0, netTtcCents: 2000 },
  ],
  totals: { reductions: [], ecoPartCents: 0, subtotalCents: 7100, totalTtcCents: 7100 },
  dueCents: 7100,
  paidCents: 0,
  remainingCents: 7100,
  changeCents: 0,
  receivedCents: 0,
  terminalPending: false,
  terminalPendingCents: 0,
  payments: [],
  ...change,
});

function drawn(data: PaymentScreen, language = 'fr') {
  const { container } = render(
    <DisplayKitProvider kit={kit(language)}>
      <CartScreen screen={data} highlight={null} />
    </DisplayKitProvider>,
  );
  const rows = [...container.querySelectorAll('.cd-ledger .cd-total-row')].map((row) => row.textContent);
  return { container, rows, figure: container.querySelector('.cd-figure')?.textContent ?? '' };
}

describe('the payment screen', () => {
  it('ends a ledger of several payments with the amount received when there is change, and shows the change', () => {
    const { rows, figure } = drawn(
      screen({
        paidCents: 7100,
        receivedCents: 8000,
        changeCents: 900,
        remainingCents: 0,
        payments: [
          { key: 'pay-0', method: 'card', amountCents: 3000, cardLast4: '4242', cardBrand: 'Visa' },
          { key: 'pay-1', method: 'cash', amountCents: 5000, cardLast4: null },
        ],
      }),
    );
    expect(rows).toEqual(['Total71,00\u202f€', 'Carte Visa •••• 424230,00\u202f€', 'Espèces50,00\u202f€', 'Reçu80,00\u202f€']);
    expect(figure).toBe('Rendu monnaie9,00\u202f€');
  });

  it('names payments by card digits, scheme or method, marks the pending terminal row and ends with what was paid', () => {
    const { rows, figure } = drawn(
      screen({
        paidCents: 3000,
        remainingCents: 4100,
        terminalPending: true,
        terminalPendingCents: 4100,
        payments: [
          { key: 'pay-0', method: 'terminal', amountCents: 1000, cardLast4: '0005' },
          { key: 'pay-1', method: 'meal_voucher', amountCents: 1500, cardLast4: null, schemeLabel: 'Swile' },
          { key: 'pay-2', method: 'cash_rounding', amountCents: 500, cardLast4: null },
        ],
      }),
    );
    expect(rows).toEqual([
      'Total71,00\u202f€',
      'Carte •••• 000510,00\u202f€',
      'Swile15,00\u202f€',
      'Arrondi espèces5,00\u202f€',
      'Carte bancaire · En attente41,00\u202f€',
      'Payé30,00\u202f€',
    ]);
    expect(figure).toBe('Présentez votre carte41,00\u202f€');
  });

  it.each([
    ['fr', '−15\u202f%', 'Solde'],
    ['de', '−15\u202f%', 'Restbetrag'],
  ])('in %s, badges a line reduction %s and labels a balance line', (language, badge, balance) => {
    const { container, rows } = drawn(screen({}), language);
    expect(container.querySelector('.cd-badge')?.textContent).toBe(badge);
    expect(container.querySelector('.cd-line s')?.textContent).toMatch(/60,00/);
    expect(container.querySelector('[data-key="line-1"] .cd-line__sub')?.textContent).toBe(balance);
    // No payment and no terminal: no ledger, only what is due.
    expect(rows).toEqual([]);
  });
});

describe('the objects taken in trade', () => {
  it.each([
    ['fr', ['Reprise — Lapierre Sensium', 'Reprise — Ski']],
    ['de', ['Inzahlungnahme — Lapierre Sensium', 'Inzahlungnahme — Ski']],
    ['en', ['Trade-in — Lapierre Sensium', 'Trade-in — Ski']],
  ])('go by their name, or by their kind in the display’s language when they have none (%s)', (language, labels) => {
    const tradeIn = {
      objects: [
        { key: 'trade-in-0', label: 'Lapierre Sensium', kind: 'bike', valueCents: 4000 },
        { key: 'trade-in-1', label: '', kind: 'ski', valueCents: 1000 },
      ],
      toCollectCents: 2100,
    };
    const { container } = drawn(screen({ tradeIn, payments: [] }), language);
    const rows = [...container.querySelectorAll('.cd-panel > .cd-total-row')].map((row) => row.firstElementChild?.textContent);
    expect(rows.slice(-2)).toEqual(labels);
  });
});
