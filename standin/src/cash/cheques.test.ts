import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { appendEntry, readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
let sessionId: string;
beforeAll(async () => {
  standin = await startStandin();
  till = standin.addRegister('Caisse chèques');
  const [, session] = await call('/sessions/open', { body: { opening_float_cents: 0 } });
  sessionId = session.id as string;
});
afterAll(() => standin.close());

const call = (path: string, init: JsonCall = {}) => standin.call(path, { register: till.token, ...init });

/** A sale paid by one cheque, as the sale recording stores it. */
function chequeSale(amountCents: number, number: string | null, at = new Date()): string {
  const saleId = randomUUID();
  const paymentId = randomUUID();
  standin.db.transaction(() => {
  const entry = appendEntry(standin.db, {
    establishmentId: standin.shop.establishmentId, terminalId: till.id, entryType: 'sale', occurredAt: at.toISOString(), amountTotalCents: amountCents,
    operatorUserId: standin.shop.ownerId, saleId, cashSessionId: sessionId, payload: { payments_by_method: [{ method: 'check', amount_cents: amountCents }] },
  });
  standin.db
    .prepare(`INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
       total_ht_cents, total_vat_cents, total_ttc_cents, journal_entry_id, created_at) VALUES (?, ?, ?, ?, ?, ?, 'digest', ?, ?, 0, ?, ?, ?)`)
    .run(saleId, standin.shop.establishmentId, till.id, sessionId, `T-${saleId.slice(0, 6)}`, randomUUID(), standin.shop.ownerId, amountCents, amountCents, entry.id, at.toISOString());
  standin.db.prepare("INSERT INTO sale_payments (id, sale_id, position, method, amount_cents, cheque_number) VALUES (?, ?, 0, 'check', ?, ?)").run(paymentId, saleId, amountCents, number);
  })();
  return saleId;
}

const chequeOfSale = async (saleId: string) => ((await call('/cheques'))[1] as unknown as Json[]).find((cheque) => cheque.sale_id === saleId)!;

test('a cheque sale gives a cheque to deposit; a slip takes it at its own amount, is sealed, and reversed gives it back', async () => {
  const first = await chequeOfSale(chequeSale(4500, '0001234'));
  const second = await chequeOfSale(chequeSale(1200, '0005678'));
  expect(first).toMatchObject({ amount_cents: 4500, number: '0001234', status: 'to_deposit', deposit_block: null });

  const [status, deposit] = await call('/cheques/deposits', { body: { cheque_ids: [first.id, second.id], deposited_on: '2026-12-27', note: 'Remise 1' } });
  expect(status).toBe(201);
  expect(deposit).toMatchObject({ total_cents: 5700, cheque_count: 2 });
  expect((await call(`/cheques/${first.id as string}`))[1]).toMatchObject({ status: 'deposited', deposit_id: deposit.id, deposited_on: '2026-12-27' });
  expect(await call('/cheques/deposits', { body: { cheque_ids: [first.id], deposited_on: '2026-12-27' } })).toEqual([409, { message: 'CHEQUE_ALREADY_DEPOSITED: ' + (first.id as string), cheque_id: first.id }]);
  expect(await call(`/cheques/${first.id as string}`, { method: 'PATCH', body: { number: '1' } })).toEqual([409, { message: 'CHEQUE_FROZEN_AFTER_DEPOSIT' }]);

  expect((await call(`/cheques/deposits/${deposit.id as string}/reverse`, { body: {} }))[0]).toBe(200);
  expect((await call(`/cheques/${first.id as string}`))[1]).toMatchObject({ status: 'to_deposit', deposit_id: null });
  expect(await call(`/cheques/deposits/${deposit.id as string}/reverse`, { body: {} })).toEqual([409, { message: 'CHEQUE_DEPOSIT_ALREADY_REVERSED' }]);
  // The reversed slip still lists the cheques it held, now back to deposit.
  const [, slip] = await call(`/cheques/deposits/${deposit.id as string}`);
  expect(slip).toMatchObject({ id: deposit.id, total_cents: 5700, reversed_at: expect.any(String) });
  expect((slip.cheques as Json[]).map((cheque) => [cheque.id, cheque.status])).toEqual([[first.id, 'to_deposit'], [second.id, 'to_deposit']]);
  expect((await call(`/cheques/deposits/${randomUUID()}`))[0]).toBe(404);
  const sealed = readChain(standin.db, standin.shop.establishmentId, till.id).filter((entry) => entry.entry_type === 'cheque_deposit');
  expect(sealed.map((entry) => entry.amount_total_cents)).toEqual([5700, -5700]);
  expect(verifyChain(readChain(standin.db, standin.shop.establishmentId, till.id)).valid).toBe(true);
});

test('a cheque without number, or due later, cannot join a slip; its number is completed while it is still in hand', async () => {
  const bare = await chequeOfSale(chequeSale(800, null));
  expect(bare).toMatchObject({ deposit_block: 'number_missing' });
  expect((await call('/cheques/deposits', { body: { cheque_ids: [bare.id], deposited_on: '2026-12-27' } }))[1].message).toMatch(/^CHEQUE_NUMBER_MISSING/);
  const [, later] = await call(`/cheques/${bare.id as string}`, { method: 'PATCH', body: { depositable_from: '2099-01-01', drawer_name: ' M. Martin ' } });
  expect(later).toMatchObject({ status: 'pending_due', deposit_block: 'not_yet_due', drawer_name: 'M. Martin' });
  expect((await call('/cheques?status=pending_due'))[1]).toEqual([later]);
  expect((await call('/cheques?status=lost'))[1].message).toBe('INVALID_CHEQUE_STATUS');
  expect((await call('/cheques/deposits', { body: { cheque_ids: [], deposited_on: '2026-12-27' } }))[1].message).toMatch(/^CHEQUE_DEPOSIT_EMPTY/);
  expect((await call('/cheques/deposits', { body: { cheque_ids: [bare.id], deposited_on: '27/12/2026' } }))[1].message).toMatch(/^INVALID_DEPOSIT_DATE/);
});

test('a rejected cheque must have been deposited, needs a note for "other", and then keeps its slip from being reversed', async () => {
  const cheque = await chequeOfSale(chequeSale(3000, '0009999'));
  const reject = (body: Json) => call(`/cheques/${cheque.id as string}/reject`, { body: { rejected_on: '2026-12-28', ...body } });
  expect(await reject({ reason: 'opposition' })).toEqual([409, { message: 'CHEQUE_NOT_DEPOSITED' }]);
  const [, deposit] = await call('/cheques/deposits', { body: { cheque_ids: [cheque.id], deposited_on: '2026-12-27' } });
  expect((await reject({ reason: 'other' }))[1].message).toMatch(/^CHEQUE_REJECTION_NOTE_REQUIRED/);
  expect((await reject({ reason: 'lost' }))[1].message).toMatch(/^INVALID_CHEQUE_REJECTION_REASON/);
  expect((await reject({ reason: 'insufficient_funds', fee_cents: -1 }))[1].message).toMatch(/^INVALID_FEE/);
  const [, rejected] = await reject({ reason: 'other', note: 'Signature absente', fee_cents: 1500 });
  expect(rejected).toMatchObject({ status: 'rejected', rejection: { reason: 'other', note: 'Signature absente', fee_cents: 1500 } });
  expect(await reject({ reason: 'opposition' })).toEqual([409, { message: 'CHEQUE_ALREADY_REJECTED' }]);
  expect(await call(`/cheques/deposits/${deposit.id as string}/reverse`, { body: {} })).toEqual([409, { message: 'CHEQUE_DEPOSIT_HAS_REJECTED_CHEQUE' }]);
});

test('cheques are the shop’s own and need the right to manage them', async () => {
  expect((await call(`/cheques/${randomUUID()}`))[0]).toBe(404);
  const cashier = standin.addUser('operator', { can_sell: true });
  expect((await call('/cheques', { token: standin.token({ sub: cashier }) }))[0]).toBe(403);
  const reply = await standin.request('/cheques/export.csv', { token: standin.token() });
  expect(reply.headers.get('content-disposition')).toContain('cheques.csv');
  expect(await reply.text()).toContain('0001234');
});
