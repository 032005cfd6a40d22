import type { JournalEntry } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { keyFor } from '../../errors/code-table.ts';
import { translations } from '../../i18n';
import { liveSaleNeeded } from './live-sale.ts';
import { CUSTOMER_LINK_REFUSALS } from './sale-customer.ts';
import { UNIT_CORRECTION_REFUSALS } from './unit-correction.api.ts';
import { cancellationOf, netAfterRefunds, saleTotals } from './sale-figures.ts';
import { noteBodyOf } from './sale-note.ts';
import { shownPayments } from './sale-payments.ts';
import { giftReceiptQualifies, shownLines } from './sale-lines.ts';
import type { SaleRecord } from './sale-record.api.ts';
import { drawerKindOf, saleRelations } from './sale-relations.ts';

const entry = (fields: Partial<JournalEntry>): JournalEntry => ({ id: 'e', sequence_number: 1, terminal_id: 't', entry_type: 'sale', amount_total_cents: 0, entry_hash: 'h', payload: {}, ...fields });
const live = (fields: Partial<SaleRecord>): SaleRecord => ({
  id: 's1', establishment_id: 'shop', occurred_at: '2026-03-01T10:00:00Z', receipt_number: 'T-1', total_ttc_cents: 0, lines: [], packs: [], payments: [], invoice: null, note: null, note_is_public: false, ...fields,
});

describe('the totals of a sale', () => {
  it('are the sealed ones when the entry is there, the live ones otherwise, with an exempt treatment named', () => {
    const sealed = entry({ amount_total_cents: 12000, payload: { total_ttc_cents: 12000, total_ht_cents: 10000, total_vat_cents: 2000, by_rate: [{ vat_rate: 20, ht_cents: 10000, vat_cents: 2000, ttc_cents: 12000 }] } });
    // The live sale moved since (a later correction): the drawer keeps to what was sealed.
    const moved = live({ total_ttc_cents: 9999, total_ht_cents: 9000, total_vat_cents: 999, vat_treatment: { treatment: 'export', proof_id: 'p', proof_status: 'awaiting' } });
    expect(saleTotals(sealed, moved)).toMatchObject({ source: 'entry', ttcCents: 12000, htCents: 10000, vatCents: 2000, treatment: null });
    expect(saleTotals(null, moved)).toMatchObject({ source: 'live', ttcCents: 9999, htCents: 9000, vatCents: 999, treatment: 'export' });
    expect(saleTotals(entry({ amount_total_cents: 500 }), undefined)).toMatchObject({ ttcCents: 500, htCents: null });
    expect(saleTotals(null, undefined)).toBeNull();
  });

  it.each([
    { case: 'no refund', refunds: [], net: null, cancelled: null },
    { case: 'a partial duplicate refund', refunds: [[-4000, 'duplicate_ticket']], net: 6000, cancelled: null },
    { case: 'refunded in full, last for an entry error', refunds: [[-4000, 'customer_return'], [-6000, 'entry_error']], net: 0, cancelled: 'entry_error' },
    { case: 'refunded in full, last for a customer return', refunds: [[-6000, 'duplicate_ticket'], [-4000, 'customer_return']], net: 0, cancelled: null },
  ] as const)('after $case: net and cancellation', ({ refunds, net, cancelled }) => {
    const entries = refunds.map(([cents, code], index) => entry({ id: `r${index}`, entry_type: 'refund', amount_total_cents: cents, payload: { reason: { code } } }));
    expect(netAfterRefunds(10000, entries)).toBe(net);
    expect(cancellationOf(10000, entries)).toBe(cancelled);
  });
});

describe('the payments of a sale', () => {
  const sale = entry({ payload: { payments: [{ method: 'cash', amount_cents: 3000 }, { method: 'card', amount_cents: 2000 }, { method: 'gift_card', amount_cents: 1000, stored_value_id: 'sv1', code_last4: 'AB12' }] } });
  const correction = (id: string, at: string, next: object[]) => entry({ id, entry_type: 'correction', occurred_at: at, payload: { correction_kind: 'payment_breakdown', sale_id: 's1', next } });

  it('strike the methods the latest payment correction replaced, with what they became', () => {
    const older = correction('c1', '2026-03-01T10:05:00Z', [{ method: 'check', amount_cents: 3000 }, { method: 'card', amount_cents: 2000 }, { method: 'gift_card', amount_cents: 1000 }]);
    const latest = correction('c2', '2026-03-01T10:10:00Z', [{ method: 'transfer', amount_cents: 3000 }, { method: 'card', amount_cents: 2000 }, { method: 'gift_card', amount_cents: 1000 }]);
    const { corrections } = saleRelations(sale, 's1', [latest, older]);
    const shown = shownPayments(sale, undefined, corrections);
    expect(shown.map((payment) => [payment.method, payment.supersededBy?.map((line) => line.method) ?? null])).toEqual([['cash', ['transfer']], ['card', null], ['gift_card', null]]);
    expect(shown[2]!.storedValue).toEqual({ id: 'sv1', kind: 'gift_card', last4: 'AB12' });
  });

  it('take the cheque of the live sale, and read the live payments when nothing is sealed', () => {
    const cheque = entry({ payload: { payments: [{ method: 'check', amount_cents: 5000 }] } });
    const payments = [{ method: 'check', amount_cents: 5000, cheque_id: 'ch1' }];
    expect(shownPayments(cheque, payments, [])[0]).toMatchObject({ chequeId: 'ch1', supersededBy: null });
    expect(shownPayments(null, [{ method: 'credit_note', amount_cents: 800, stored_value: { id: 'sv2', kind: 'credit_note', code_last4: 'ZZ99' } }], [])[0]).toMatchObject({ method: 'credit_note', storedValue: { id: 'sv2', kind: 'credit_note', last4: 'ZZ99' } });
  });
});

describe('the gift receipt', () => {
  const giftCard = { stored_value_id: 'sv1', kind: 'gift_card' as const, code_last4: 'AB12', amount_cents: 5000 };
  const line = (fields: object) => ({ product_id: 'p', product_name: 'Casque', quantity: 1, unit_ttc_cents: 5000, line_ttc_cents: 5000, ...fields });
  it.each([
    ['a line given back since', live({ lines: [line({ returned_quantity: 1 })] }), true],
    ['a gift card beside an article', live({ lines: [line({ issued_stored_values: [giftCard] }), line({})] }), true],
    ['gift cards only', live({ lines: [line({ issued_stored_values: [giftCard] })] }), false],
  ] as const)('is offered for %s', (_, sale, offered) => expect(giftReceiptQualifies(shownLines(null, sale).lines)).toBe(offered));

  it('is read from the sealed lines while the live sale is not loaded', () => {
    const sealed = (cards: object[]) => entry({ payload: { lines: [{ product_name: 'Carte cadeau' }], gift_cards_issued: cards } });
    expect(giftReceiptQualifies(shownLines(sealed([{ line_index: 0, stored_value_id: 'sv1', code_last4: 'AB12' }]), undefined).lines)).toBe(false);
    expect(giftReceiptQualifies(shownLines(sealed([]), undefined).lines)).toBe(true);
  });
});

it.each([
  ['  Retrait samedi  ', true, { note: 'Retrait samedi', note_is_public: true }],
  ['Retrait', false, { note: 'Retrait', note_is_public: false }],
  ['   ', true, { note: null, note_is_public: false }],
  ['', false, { note: null, note_is_public: false }],
] as const)('a note typed %j (public %s) saves as %j', (text, isPublic, body) => expect(noteBodyOf(text, isPublic)).toEqual(body));

describe('which drawer, and whether the live sale is read', () => {
  it('opens the sale drawer for sales only', () => {
    expect(['sale', 'refund', 'correction', 'session_close', 'cash_in', 'deposit_capture', 'reservation.paid'].map((type) => drawerKindOf({ entry_type: type }))).toEqual(['sale', 'entry', 'entry', 'entry', 'entry', 'entry', 'entry']);
  });

  it.each([
    ['a plain sealed sale', entry({ payload: { lines: [{}] } }), [], false],
    ['a sale of units', entry({ payload: { lines: [{ tracked_item_ids: ['u1'] }] } }), [], true],
    ['a sale with a note', entry({ sale_note_preview: 'Cadeau' }), [], true],
    ['a refunded sale', entry({}), [entry({ entry_type: 'refund' })], true],
    ['a quote settled', entry({ sale_quote_id: 'q1' }), [], true],
  ] as const)('%s', (_, sealed, refunds, needed) => expect(liveSaleNeeded({ entry: sealed, refunds, formOpen: false, entryMissing: false })).toBe(needed));

  it('reads it when a form is open or once the sealed entry is known to be missing', () => {
    expect(liveSaleNeeded({ entry: entry({}), refunds: [], formOpen: true, entryMissing: false })).toBe(true);
    expect(liveSaleNeeded({ entry: null, refunds: [], formOpen: false, entryMissing: false })).toBe(false);
    expect(liveSaleNeeded({ entry: null, refunds: [], formOpen: false, entryMissing: true })).toBe(true);
  });
});

it.each([
  ['SALE_CUSTOMER_INVOICED', CUSTOMER_LINK_REFUSALS, 'Cette vente est déjà facturée : pour changer le client, émettez un avoir puis une nouvelle facture.'],
  ['CUSTOMER_NOT_FOUND: c9', CUSTOMER_LINK_REFUSALS, 'Ce client n’existe plus dans la boutique.'],
  ['SOMETHING_ELSE', CUSTOMER_LINK_REFUSALS, 'Le client n’a pas pu être associé à cette vente.'],
  ['UNIT_MISMATCH: u2', UNIT_CORRECTION_REFUSALS, 'Cet exemplaire n’est pas du même article ou de la même déclinaison.'],
  ['TRACKED_ITEM_NOT_FOUND: u2', UNIT_CORRECTION_REFUSALS, 'L’exemplaire n’a pas pu être corrigé.'],
] as const)('a refusal %s reads as its text', (code, table, text) => expect(translations.i18n.t(keyFor(table, new Error(code)))).toBe(text));
