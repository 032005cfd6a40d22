import { describe, expect, it } from 'vitest';
import { filterKindOf, type JournalEntry } from './entry.ts';
import { journalExportQuerySchema } from './exportQuery.ts';
import { entryMethods, matchesJournalFilter, type JournalFilter } from './filter.ts';

const entry = (entry_type: string, extra: Partial<JournalEntry> = {}): JournalEntry => ({
  id: `e-${entry_type}`,
  sequence_number: 1,
  terminal_id: 't1',
  entry_type,
  origin: 'retail',
  occurred_at: '2026-03-02T10:00:00Z',
  amount_total_cents: 1000,
  entry_hash: 'abcdef0123',
  operator_user_id: 'u1',
  payload: {},
  ...extra,
});

const filter = (over: Partial<JournalFilter> = {}): JournalFilter => ({ channel: 'all', kinds: new Set(), methods: new Set(), ...over });

const cardSale = entry('sale', { payload: { lines: [{}, {}], payments: [{ method: 'card', amount_cents: 1000 }] } });
const schemeSale = entry('sale', { payload: { lines: [{}], payments: [{ method: 'local_currency', payment_scheme: 'eusko', amount_cents: 1000 }] } });
const bookingBalance = entry('sale', { tarvo_booking: { id: 'b1' }, payload: { lines: [{}], payments: [{ method: 'cash' }] } });
const bookingSale = entry('sale', { tarvo_booking: { id: 'b2' }, payload: { lines: [{}, {}], payments: [{ method: 'cash' }] } });
const creditNoteRefund = entry('refund', { payload: { mode: 'credit_note', settlement: { legs: [{ method: 'credit_note' }] } } });
const cardRefund = entry('refund', { payload: { mode: 'card_back', settlement: { legs: [{ method: 'card' }, { method: 'stored_value_restore' }] } } });
const fiscalRefund = entry('refund', { payload: { mode: 'cash_back', fiscal: { settlements: [{ method: 'cash', amount_cents: -500 }] } } });
const schemeRefund = entry('refund', { payload: { mode: 'tender_manual', payments: [{ method: 'local_currency', payment_scheme: 'eusko' }], settlement: { legs: [{ method: 'tender_manual' }] } } });
const platformPaid = entry('reservation.paid', { origin: 'tarvo', terminal_is_system: true, payload: { payments: [{ paymentMethod: 'Nouveau moyen' }, { paymentMethod: 'CB' }] } });
const platformSettled = entry('reservation.paid', { origin: 'tarvo', payload: { payments: [{ paymentMethod: 'Espèces' }], fiscal: { settlements: [{ method: 'transfer' }] } } });

describe('filter kinds', () => {
  it.each([
    ['sale', {}, 'sale'],
    ['deposit_capture', {}, 'sale'],
    ['refund', { mode: 'credit_note' }, 'avoir'],
    ['refund', { mode: 'cash_back' }, 'refund'],
    ['cash_variance_justification', {}, 'session_close'],
    ['cheque_deposit', {}, 'cash_movement'],
    ['yearly_closure', {}, 'closure'],
    ['reservation.refunded', {}, 'tarvo'],
    ['establishment_z_closure', {}, 'tarvo'],
  ])('%s %o is %s', (type, payload, kind) => {
    expect(filterKindOf({ entry_type: type, payload })).toBe(kind);
  });

  it('a credit-note refund passes avoir and never refund; a booking sale also passes tarvo', () => {
    expect(matchesJournalFilter(creditNoteRefund, filter({ kinds: new Set(['avoir']) }))).toBe(true);
    expect(matchesJournalFilter(creditNoteRefund, filter({ kinds: new Set(['refund']) }))).toBe(false);
    expect(matchesJournalFilter(bookingSale, filter({ kinds: new Set(['tarvo']) }))).toBe(true);
    expect(matchesJournalFilter(cardSale, filter({ kinds: new Set(['tarvo']) }))).toBe(false);
  });
});

describe('channels', () => {
  it.each([
    ['a plain sale', cardSale, true, false],
    ['a booking balance (one line)', bookingBalance, false, true],
    ['a sale with a booking and more lines', bookingSale, true, true],
    ['a cash in', entry('cash_in'), false, false],
    ['a monthly closure', entry('monthly_closure'), false, false],
    ['a daily closure', entry('z_closure'), true, false],
    ['a refund', fiscalRefund, true, false],
    ['a session close', entry('session_close'), true, false],
    ['a variance justification', entry('cash_variance_justification'), false, false],
    ['a platform entry', platformPaid, false, true],
    ['a retail type written online', entry('sale', { origin: 'tarvo' }), false, true],
  ])('%s: counter %s, online %s', (_name, row, counter, online) => {
    expect(matchesJournalFilter(row, filter({ channel: 'counter' }))).toBe(counter);
    expect(matchesJournalFilter(row, filter({ channel: 'online' }))).toBe(online);
    expect(matchesJournalFilter(row, filter())).toBe(true);
  });
});

describe('methods', () => {
  it.each([
    ['a sale', cardSale, ['card']],
    ['a scheme sale', schemeSale, ['local_currency']],
    ['refund legs', cardRefund, ['card_stripe', 'gift_card']],
    ['a refund without legs', fiscalRefund, ['cash']],
    ['a platform entry by its labels, unknown ones online', platformPaid, ['online', 'card']],
    ['a platform entry by its settlements first', platformSettled, ['transfer']],
    ['a cash movement', entry('cash_in', { payload: { payments: [{ method: 'cash' }] } }), []],
  ])('%s', (_name, row, methods) => {
    expect([...entryMethods(row)].sort()).toEqual([...methods].sort());
  });

  it('a scheme key matches only sales paid with that scheme', () => {
    const eusko = filter({ methods: new Set(['local_currency:eusko']) });
    expect(matchesJournalFilter(schemeSale, eusko)).toBe(true);
    expect(matchesJournalFilter(schemeRefund, eusko)).toBe(false);
    expect(matchesJournalFilter(cardSale, eusko)).toBe(false);
    expect(matchesJournalFilter(entry('reservation.paid', { payload: { payments: [{ method: 'local_currency', payment_scheme: 'eusko' }] } }), eusko)).toBe(false);
    expect(matchesJournalFilter(schemeSale, filter({ methods: new Set(['local_currency:gonette']) }))).toBe(false);
  });

  it('any one selected value is enough; an entry without methods never passes a method filter', () => {
    const either = filter({ methods: new Set(['cash', 'card_stripe']) });
    expect(matchesJournalFilter(cardRefund, either)).toBe(true);
    expect(matchesJournalFilter(cardSale, either)).toBe(false);
    expect(matchesJournalFilter(entry('session_open'), either)).toBe(false);
  });
});

it('operator and register filters keep only their own entries, together with the others', () => {
  const other = entry('sale', { operator_user_id: 'u2', terminal_id: 't2', payload: cardSale.payload });
  expect(matchesJournalFilter(other, filter({ operatorId: 'u1' }))).toBe(false);
  expect(matchesJournalFilter(other, filter({ registerId: 't1' }))).toBe(false);
  expect(matchesJournalFilter(other, filter({ operatorId: 'u2', registerId: 't2', kinds: new Set(['sale']), methods: new Set(['card']), channel: 'counter' }))).toBe(true);
});

describe('export query', () => {
  const period = { from: '2026-03-01T00:00:00.000Z', to: '2026-03-31T23:59:59.999Z' };
  it('reads comma lists and the channel', () => {
    const query = journalExportQuerySchema.parse({ ...period, kinds: 'sale,avoir', methods: 'cash,online,local_currency:eusko', channel: 'counter' });
    expect(query).toMatchObject({ kinds: ['sale', 'avoir'], methods: ['cash', 'online', 'local_currency:eusko'], channel: 'counter' });
    expect(journalExportQuerySchema.parse(period)).toMatchObject({ kinds: [], methods: [], channel: 'all' });
  });
  it.each([
    ['an unknown kind', { kinds: 'sale,gift' }],
    ['an unknown method', { methods: 'bitcoin' }],
    ['a scheme of another kind', { methods: 'voucher:eusko' }],
    ['an unknown channel', { channel: 'web' }],
    ['a register that is no id', { terminal_id: "1' OR 1=1" }],
  ])('refuses %s', (_name, extra) => {
    expect(journalExportQuerySchema.safeParse({ ...period, ...extra }).success).toBe(false);
  });
});
