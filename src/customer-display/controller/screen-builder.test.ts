import type { Adjustment } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import type { ConversionLine } from '../../till/ticket/ticket-state.ts';
import type { CustomerDisplayFeed, DisplayContext } from '../../till/ticket/display-feed.ts';
import type { DisplayReceipt } from '../protocol';
import { deliveredDoneId } from '../../till/receipt/receipt-display-link.ts';
import { buildDisplayScreen, cardBrandName, receiptPartOf, type DisplayPaymentState, type DisplaySaleState, type DisplaySuccess } from './screen-builder';

const NO_RECEIPT: DisplayReceipt = { offered: [], mode: null, qrUrl: null, email: null, consentOffered: false };
const PRINTED: DisplayReceipt = { offered: ['none', 'print'], mode: 'print', qrUrl: null, email: null, consentOffered: false };

function adjustment(kind: Adjustment['kind'], amountCents: number, label: string | null): Adjustment {
  return { kind, applyOrder: 1, percent: null, inputCents: amountCents, baseTtcCents: 0, amountCents, label };
}

/** A ticket of one 12.00 article bought twice with 2.00 off the line, and whatever context is given. */
function ticket(options: { context?: DisplayContext | null; totalTtcCents?: number; adjustments?: Adjustment[] } = {}): CustomerDisplayFeed {
  return {
    screen: 'ticket',
    cart: [{ name: 'Chambre à air', quantity: 2, unitTtcCents: 1200, referenceUnitTtcCents: 1400 }],
    context: options.context ?? null,
    sale: { lines: [{ grossTtcCents: 2400, lineDiscountCents: 200 }], adjustments: options.adjustments ?? [], totalTtcCents: options.totalTtcCents ?? 2200, totalEcoPartTtcCents: 30 },
    payment: null,
    tradeIn: [],
  };
}

function state(overrides: Partial<DisplaySaleState>): DisplaySaleState {
  return { ticket: ticket(), payment: null, returnPanel: null, tradeIn: null, success: null, successKind: 'sale', receiptFor: () => NO_RECEIPT, ...overrides };
}

function paying(lines: DisplayPaymentState['lines'], extra: Partial<DisplayPaymentState> = {}): DisplayPaymentState {
  const paid = lines.reduce((total, line) => total + line.amountCents, 0);
  const change = lines.reduce((total, line) => total + Math.max(0, (line.receivedCents ?? line.amountCents) - line.amountCents), 0);
  return { figures: { dueCents: 2200, paidCents: paid, remainingCents: Math.max(0, 2200 - paid), changeCents: change }, lines, cashRoundingCents: 0, terminalPendingCents: null, ...extra };
}

const conversion = (lines: [string, number, number][]): DisplayContext => ({
  kind: 'conversion',
  lines: lines.map(([label, quantity, cents]) => ({ label, quantity, line_ttc_cents: cents }) as ConversionLine),
  deposits: [],
});

describe('the base screen', () => {
  it.each<[string, Partial<DisplaySaleState>, object]>([
    [
      'a sale being built: lines from the priced ticket, reductions above zero only',
      { ticket: ticket({ adjustments: [adjustment('promo_code', 300, 'BIENVENUE'), adjustment('manual_discount', 100, 'ignored'), adjustment('promo_code', 0, 'ZERO')], totalTtcCents: 1800 }) },
      {
        type: 'cart',
        kind: 'sale',
        lines: [{ key: 'line-0', label: 'Chambre à air', role: 'article', quantity: 2, unitTtcCents: 1200, referenceUnitTtcCents: 1400, grossTtcCents: 2400, reductionCents: 200, netTtcCents: 2200 }],
        totals: {
          reductions: [
            { kind: 'promo_code', label: 'BIENVENUE', amountCents: 300 },
            { kind: 'manual_discount', label: '', amountCents: 100 },
          ],
          ecoPartCents: 30,
          subtotalCents: 2200,
          totalTtcCents: 1800,
        },
      },
    ],
    [
      'a return with the panel open',
      { ticket: ticket({ context: { kind: 'return' } }), returnPanel: { refundCents: 4500, exchange: null } },
      { type: 'cart', kind: 'return', returned: { refundCents: 4500, newTotalCents: null, toCollectCents: null, owedCents: 0 } },
    ],
    [
      'an exchange where the customer pays the difference',
      { ticket: ticket({ context: { kind: 'return' } }), returnPanel: { refundCents: 1000, exchange: { newTotalCents: 2200, toCollectCents: 1200, owedCents: 0 } } },
      { kind: 'exchange', returned: { refundCents: 1000, newTotalCents: 2200, toCollectCents: 1200, owedCents: 0 } },
    ],
    [
      'an exchange where the shop owes the customer',
      { ticket: ticket({ context: { kind: 'return' } }), returnPanel: { refundCents: 5000, exchange: { newTotalCents: 2200, toCollectCents: 0, owedCents: 2800 } } },
      { kind: 'exchange', returned: { refundCents: 5000, newTotalCents: 2200, toCollectCents: 0, owedCents: 2800 } },
    ],
    [
      'a booking balance: its own row labelled with product and variant',
      { ticket: ticket({ context: { kind: 'balance', label: { productName: 'Location VTT', variantLabel: 'Taille M' }, payCents: 6000 } }) },
      { kind: 'balance', lines: [{ key: 'line-0' }, { key: 'line-1', label: 'Location VTT - Taille M', role: 'balance', quantity: 1, unitTtcCents: null, grossTtcCents: 6000, netTtcCents: 6000 }] },
    ],
    [
      'a deposit: one row without label',
      { ticket: ticket({ context: { kind: 'deposit', amountCents: 3000 } }) },
      { kind: 'deposit', lines: [{ key: 'line-0' }, { key: 'line-1', label: '', role: 'deposit', grossTtcCents: 3000 }] },
    ],
    [
      'a quote converted with its deposit paid: one row per quote line and the deposit as a reduction',
      { ticket: ticket({ context: conversion([['Révision', 1, 5000], ['Pneu', 2, 3000]]), totalTtcCents: 6000 }) },
      {
        kind: 'conversion',
        lines: [
          { key: 'line-0' },
          { key: 'line-1', label: 'Révision', role: 'article', quantity: 1, unitTtcCents: null, grossTtcCents: 5000, netTtcCents: 5000 },
          { key: 'line-2', label: 'Pneu', role: 'article', quantity: 2, unitTtcCents: null, grossTtcCents: 3000, netTtcCents: 3000 },
        ],
        totals: { reductions: [{ kind: 'deposit_paid', label: '', amountCents: 2000 }], subtotalCents: 8000, totalTtcCents: 6000 },
      },
    ],
    [
      'a quote converted for more than its lines: one balance row of the total',
      { ticket: ticket({ context: conversion([['Révision', 1, 5000]]), totalTtcCents: 9000 }) },
      { lines: [{ key: 'line-0' }, { key: 'line-1', label: '', role: 'balance', grossTtcCents: 9000, netTtcCents: 9000 }], totals: { reductions: [], subtotalCents: 9000 } },
    ],
    [
      'trade-in objects on the ticket',
      { tradeIn: { objects: [{ label: 'Vélo enfant', valueCents: 4000 }], toCollectCents: 0 } },
      { tradeIn: { objects: [{ key: 'trade-in-0', label: 'Vélo enfant', valueCents: 4000 }], toCollectCents: 0 } },
    ],
    [
      'cash handed over with change, a card and the cash rounding last',
      {
        payment: paying(
          [
            { method: 'card', amountCents: 1000, cardBrand: 'CARTES_BANCAIRES', cardLast4: '4242' },
            { method: 'cash', amountCents: 1200, receivedCents: 2000 },
          ],
          { cashRoundingCents: -2 },
        ),
      },
      {
        type: 'payment',
        dueCents: 2200,
        paidCents: 2200,
        remainingCents: 0,
        changeCents: 800,
        receivedCents: 3000,
        terminalPending: false,
        terminalPendingCents: 0,
        payments: [
          { key: 'pay-0', method: 'card', amountCents: 1000, cardLast4: '4242', cardBrand: 'CB' },
          { key: 'pay-1', method: 'cash', amountCents: 2000, cardLast4: null },
          { key: 'pay-2', method: 'cash_rounding', amountCents: -2, cardLast4: null },
        ],
      },
    ],
    [
      'a terminal waiting for the card',
      { payment: paying([], { terminalPendingCents: 2200 }) },
      { type: 'payment', paidCents: 0, remainingCents: 2200, terminalPending: true, terminalPendingCents: 2200, payments: [] },
    ],
    [
      'a sale recorded: the done screen keeps the kind shown before',
      { success: { kind: 'sale', receiptNumber: 'T-0042', totalTtcCents: 2200, changeCents: 800 }, successKind: 'balance', receiptFor: (doneId) => (doneId === 'sale-T-0042' ? PRINTED : NO_RECEIPT) },
      { type: 'done', doneId: 'sale-T-0042', kind: 'balance', receiptNumber: 'T-0042', totalTtcCents: 2200, changeCents: 800, creditNote: null, receipt: PRINTED },
    ],
    [
      'a return recorded with a credit note and a trade-in handed back',
      {
        success: {
          kind: 'return',
          receiptNumber: 'R-7',
          issuedAtMs: 1_766_300_000_000,
          refundedCents: 3000,
          creditNote: { code: 'AV-12', remainingCents: 3000 },
          tradeInReturned: [{ label: 'Casque', valueCents: 5000 }],
          exchange: null,
        },
      },
      { type: 'done', doneId: 'return-R-7-1766300000000', kind: 'return', receiptNumber: 'R-7', totalTtcCents: 0, changeCents: 0, creditNote: { code: 'AV-12', remainingCents: 3000 }, tradeInReturned: ['Casque'] },
    ],
    [
      'an exchange recorded: the new sale’s figures',
      {
        success: { kind: 'return', receiptNumber: 'R-8', issuedAtMs: 5, refundedCents: 1000, creditNote: null, tradeInReturned: [], exchange: { receiptNumber: 'T-0050', totalTtcCents: 1200, changeCents: 300 } },
      },
      { doneId: 'return-R-8-5', kind: 'exchange', receiptNumber: 'T-0050', totalTtcCents: 1200, changeCents: 300, creditNote: null },
    ],
    ['a quote recorded', { success: { kind: 'quote' } }, { type: 'idle' }],
    ['an empty ticket', { ticket: { screen: 'idle' } }, { type: 'idle' }],
  ])('%s', (_name, overrides, expected) => {
    expect(buildDisplayScreen(state(overrides))).toMatchObject(expected);
  });

  it.each<[string, DisplaySuccess, Parameters<typeof deliveredDoneId>[0]]>([
    ['a sale', { kind: 'sale', receiptNumber: 'T-0042', totalTtcCents: 2200, changeCents: 0 }, { receiptNumber: 'T-0042', refund: null }],
    [
      'an exchange, whose receipt delivers the new sale with the refund',
      { kind: 'return', receiptNumber: 'R-8', issuedAtMs: 1_766_300_000_005, refundedCents: 1000, creditNote: null, tradeInReturned: [], exchange: { receiptNumber: 'T-0050', totalTtcCents: 1200, changeCents: 0 } },
      { receiptNumber: 'T-0050', refund: { receiptNumber: 'R-8', issuedAtMs: 1_766_300_000_005 } },
    ],
  ])('the receipt panel of %s answers for the done screen the customer sees', (_name, success, delivered) => {
    const screen = buildDisplayScreen(state({ success }));
    expect(screen.type === 'done' && screen.doneId).toBe(deliveredDoneId(delivered));
  });

  it('shows the last four card digits only when they are four digits', () => {
    const digits = ['4242', '424', '42424', '42a4', null].map((cardLast4) => {
      const screen = buildDisplayScreen(state({ payment: paying([{ method: 'card', amountCents: 2200, cardLast4 }]) }));
      return screen.type === 'payment' ? screen.payments[0]?.cardLast4 : undefined;
    });
    expect(digits).toEqual(['4242', null, null, null, null]);
  });

  it('names card brands whatever their case, and leaves an unknown brand as given', () => {
    expect(['visa', 'MasterCard', 'american_express', 'Eftpos_AU', 'diners', 'UnionPay', 'mystery'].map(cardBrandName)).toEqual([
      'Visa',
      'Mastercard',
      'American Express',
      'eftpos',
      'Diners Club',
      'UnionPay',
      'mystery',
    ]);
  });
});

describe('the receipt part', () => {
  const published = { mode: 'email' as const, qrUrl: 'https://r.example/abc', email: { address: 'a@b.fr', state: 'sending' as const } };
  it.each([
    ['everything allowed', { canEmailDocuments: true, canSell: true, offerReceiptEmail: true, offerReceiptQr: true }, ['none', 'print', 'email', 'qr'], true],
    ['no right to e-mail', { canEmailDocuments: false, canSell: true, offerReceiptEmail: true, offerReceiptQr: true }, ['none', 'print', 'qr'], false],
    ['the shop offers neither', { canEmailDocuments: true, canSell: false, offerReceiptEmail: false, offerReceiptQr: false }, ['none', 'print'], false],
  ])('%s', (_name, offer, offered, consentOffered) => {
    expect(receiptPartOf(published, offer)).toEqual({ offered, consentOffered, ...published });
  });

  it('is empty while the receipt panel has published nothing', () => {
    expect(receiptPartOf(null, { canEmailDocuments: true, canSell: true, offerReceiptEmail: true, offerReceiptQr: true })).toEqual(NO_RECEIPT);
  });
});
