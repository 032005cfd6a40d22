import { afterEach, beforeEach, expect, test } from 'vitest';
import type { Db } from '../db/database.ts';
import { openShopDatabase } from '../testing/fixture.ts';
import { appendTechnicalEvent, readTechnicalLog, verifyTechnicalLog, type SealedTechnicalEvent } from './technical-events.ts';

let db: Db;
let shop: string;
let close: () => void;
beforeEach(() => {
  ({ db, shop, close } = openShopDatabase());
});
afterEach(() => close());

const record = (eventCode: string, payload: Record<string, unknown> = {}) =>
  appendTechnicalEvent(db, { establishmentId: shop, occurredAt: '2026-03-02T10:00:00.000Z', eventCode, actorUserId: null, payload });

test('events chain one after the other, in or out of a caller transaction, and the rows are final', () => {
  record('api_started');
  db.transaction(() => record('chain_verified', { valid: true }))();
  const log = readTechnicalLog(db, shop);
  expect(log.map((event) => event.sequence_number)).toEqual([1, 2]);
  expect(log[1]!.previous_hash).toBe(log[0]!.event_hash);
  expect(verifyTechnicalLog(log)).toEqual({ valid: true });
  expect(() => db.prepare("UPDATE technical_events SET event_code = 'x'").run()).toThrow(/TECHNICAL_EVENT_FINAL/);
  expect(() => db.prepare('DELETE FROM technical_events').run()).toThrow(/TECHNICAL_EVENT_FINAL/);
});

test.each<[string, (log: SealedTechnicalEvent[]) => SealedTechnicalEvent[], number]>([
  ['a changed payload', (log) => log.map((e) => (e.sequence_number === 2 ? { ...e, payload: '{"valid":false}' } : e)), 2],
  ['a changed code', (log) => log.map((e) => (e.sequence_number === 3 ? { ...e, event_code: 'api_started' } : e)), 3],
  ['a removed row', (log) => log.filter((e) => e.sequence_number !== 2), 2],
  ['a re-sealed row whose successor no longer links', (log) => log.map((e) => (e.sequence_number === 2 ? { ...e, event_hash: 'f'.repeat(64) } : e)), 2],
])('%s breaks the log at its place', (_name, alter, place) => {
  record('api_started');
  record('chain_verified', { valid: true });
  record('terminal_paired', { created: true, label: 'Comptoir' });
  expect(verifyTechnicalLog(alter(readTechnicalLog(db, shop)))).toEqual({ valid: false, sequenceNumber: place });
});
