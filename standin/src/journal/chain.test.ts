import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { Db } from '../db/database.ts';
import { openShopDatabase } from '../testing/fixture.ts';
import { canonicalJson } from '@tarvo/caisse-core';
import { appendEntry, entryHash, GENESIS_HASH, readChain, verifyChain, type JournalWrite, type SealedEntry } from './chain.ts';

let db: Db;
let shop: string;
let close: () => void;
beforeEach(() => {
  ({ db, shop, close } = openShopDatabase());
});
afterEach(() => close());

const write = (terminalId: string, amount: number, payload: Record<string, unknown> = {}): JournalWrite => ({
  establishmentId: shop,
  terminalId,
  entryType: 'sale',
  occurredAt: '2026-03-02T10:00:00.000Z',
  amountTotalCents: amount,
  operatorUserId: null,
  payload,
});
const append = (entry: JournalWrite) => db.transaction(() => appendEntry(db, entry))();

test('the canonical form does not depend on key order and leaves out absent fields', () => {
  expect(canonicalJson({ b: 1, a: { d: [2, { z: null, y: 'é' }], c: undefined } })).toBe('{"a":{"d":[2,{"y":"é","z":null}]},"b":1}');
  expect(canonicalJson({ a: 1, b: 2 })).toBe(canonicalJson({ b: 2, a: 1 }));
  expect(() => canonicalJson({ a: Number.NaN })).toThrow();
});

test('each till keeps its own numbered chain, linked from the genesis hash', () => {
  const first = append(write('till-a', 100));
  const second = append(write('till-a', 200));
  const other = append(write('till-b', 300));
  expect([first.sequence_number, second.sequence_number, other.sequence_number]).toEqual([1, 2, 1]);
  expect(first.previous_hash).toBe(GENESIS_HASH);
  expect(second.previous_hash).toBe(first.entry_hash);
  expect(other.previous_hash).toBe(GENESIS_HASH);
  expect(first.entry_hash).toMatch(/^[0-9a-f]{64}$/);
  expect(verifyChain(readChain(db, shop, 'till-a'))).toEqual({ valid: true, entries: 2, lastHash: second.entry_hash });
});

test('an entry is sealed only inside the transaction of the write it records, and rolls back with it', () => {
  expect(() => appendEntry(db, write('till-a', 100))).toThrow(/transaction/);
  expect(() =>
    db.transaction(() => {
      appendEntry(db, write('till-a', 100));
      throw new Error('the sale failed');
    })(),
  ).toThrow('the sale failed');
  expect(readChain(db, shop, 'till-a')).toEqual([]);
});

test('a seal is taken over the same text whoever wrote the entry: entries sealed before verify as they did', () => {
  // An entry as a chain holds it, its seal as the service has always computed it: the payload
  // counts as its parsed value, so its stored spacing and key order change nothing.
  const stored = {
    id: '0190f5a2-7c3e-7001-8a2b-3c4d5e6f7a8b', establishment_id: 'shop', terminal_id: 'till', sequence_number: 7, entry_type: 'sale',
    occurred_at: '2026-03-02T10:00:00.000Z', amount_total_cents: 3500, operator_user_id: null, sale_id: 'sale', cash_session_id: 'cs',
    payload: '{"by_rate":[{"ht_cents":2917,"ttc_cents":3500,"vat_cents":583,"vat_rate":20}],"lines":[{"name":"Chambre à air \\"29\\"","quantity":-1.5}],"receipt_number":"T-000007"}',
    previous_hash: 'a'.repeat(64),
  };
  const sealed = '3b9502a34eb5483f40b2b0d45afc91add17a2a3277d4c7e4437d43b65914af00';
  expect(entryHash(stored)).toBe(sealed);
  expect(entryHash({ ...stored, payload: JSON.stringify(JSON.parse(stored.payload), null, 2) })).toBe(sealed);
  expect(entryHash({ ...stored, sale_id: null })).not.toBe(sealed);

  const written = append(write('till-a', 1250, { receipt_number: 'T-000001', lines: [{ quantity: 2, name: 'Pneu « route »' }], note: undefined }));
  expect(written.payload).toBe('{"lines":[{"name":"Pneu « route »","quantity":2}],"receipt_number":"T-000001"}');
  expect(verifyChain(readChain(db, shop, 'till-a'))).toEqual({ valid: true, entries: 1, lastHash: written.entry_hash });
});

test('stored entries can be neither changed nor removed', () => {
  const entry = append(write('till-a', 100));
  expect(() => db.prepare('UPDATE journal_entries SET amount_total_cents = 1 WHERE id = ?').run(entry.id)).toThrow('JOURNAL_ENTRY_FINAL');
  expect(() => db.prepare('DELETE FROM journal_entries WHERE id = ?').run(entry.id)).toThrow('JOURNAL_ENTRY_FINAL');
});

describe('verification finds where a chain was broken', () => {
  const chainOfFour = () => [100, 200, 300, 400].map((amount) => append(write('till-a', amount, { lines: [{ name: 'Pneu', quantity: 1 }] })));
  const cases: { name: string; tamper: (entries: SealedEntry[]) => SealedEntry[]; verdict: unknown }[] = [
    { name: 'an altered amount', tamper: (e) => e.map((x, i) => (i === 1 ? { ...x, amount_total_cents: 1 } : x)), verdict: { valid: false, sequenceNumber: 2, fault: 'altered' } },
    {
      name: 'an altered payload',
      tamper: (e) => e.map((x, i) => (i === 2 ? { ...x, payload: x.payload.replace('Pneu', 'Pneus') } : x)),
      verdict: { valid: false, sequenceNumber: 3, fault: 'altered' },
    },
    { name: 'a removed entry', tamper: (e) => e.filter((_, i) => i !== 1), verdict: { valid: false, sequenceNumber: 2, fault: 'gap' } },
    { name: 'a removed first entry', tamper: (e) => e.slice(1), verdict: { valid: false, sequenceNumber: 1, fault: 'gap' } },
    {
      name: 'a resealed entry that no longer links on',
      tamper: (e) => e.map((x, i) => (i === 2 ? { ...x, previous_hash: GENESIS_HASH } : x)),
      verdict: { valid: false, sequenceNumber: 3, fault: 'broken_link' },
    },
    { name: 'swapped entries', tamper: (e) => [e[0]!, e[2]!, e[1]!, e[3]!], verdict: { valid: false, sequenceNumber: 2, fault: 'gap' } },
  ];
  test.each(cases)('$name', ({ tamper, verdict }) => {
    const entries = chainOfFour();
    expect(verifyChain(entries).valid).toBe(true);
    expect(verifyChain(tamper(entries))).toEqual(verdict);
  });
});
