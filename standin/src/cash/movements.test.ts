import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (path: string, init?: JsonCall) => standin.call(path, init);

async function openDrawer(float: number) {
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const [status, session] = await call('/sessions/open', { body: { opening_float_cents: float }, register: till.token });
  expect(status).toBe(201);
  return { till, session };
}

const movement = (body: Json) => ({ category: 'supplies', idempotency_key: randomUUID(), ...body });
const expectedOf = async (till: { token: string }) => (await call('/sessions/current', { register: till.token }))[1].expected_cash as Json;

test('movements count in the drawer term by term, a cancellation takes its amount back, and every one is sealed', async () => {
  const { till } = await openDrawer(10000);
  const post = (body: Json) => call('/cash-movements', { body: movement(body), register: till.token });
  const [, withdrawal] = await post({ direction: 'out', amount_cents: 1500, label: 'Timbres' });
  await post({ direction: 'in', amount_cents: 5000, category: 'bank' });
  await post({ direction: 'bank_deposit', amount_cents: 3000, category: 'bank' });
  expect(await expectedOf(till)).toMatchObject({ expected_cash_cents: 10500, cash_in_cents: 5000, cash_out_cents: 1500, bank_deposits_cents: 3000 });

  const [status, reversal] = await call(`/cash-movements/${withdrawal.id as string}/reverse`, { body: {}, register: till.token });
  expect(status).toBe(201);
  expect(reversal).toMatchObject({ direction: 'out', amount_cents: 1500, reverses_movement_id: withdrawal.id, label: 'Timbres' });
  expect(await expectedOf(till)).toMatchObject({ expected_cash_cents: 12000, cash_out_cents: 0 });
  expect((await call(`/cash-movements/${withdrawal.id as string}`))[1]).toMatchObject({ reversed_by_movement_id: reversal.id, session_closed_at: null });

  // Cancelling twice, or cancelling the cancellation, is refused and moves nothing.
  for (const id of [withdrawal.id, reversal.id]) {
    expect(await call(`/cash-movements/${id as string}/reverse`, { body: {}, register: till.token })).toEqual([409, { message: 'CASH_MOVEMENT_ALREADY_REVERSED' }]);
  }
  expect(await expectedOf(till)).toMatchObject({ expected_cash_cents: 12000 });
  const sealed = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(sealed.filter((entry) => entry.entry_type === 'cash_movement')).toHaveLength(4);
  expect(verifyChain(sealed).valid).toBe(true);
});

test('a closed session counts what its movements left, and its movements can no longer be cancelled', async () => {
  const { till } = await openDrawer(10000);
  const [, withdrawal] = await call('/cash-movements', { body: movement({ direction: 'out', amount_cents: 2500 }), register: till.token });
  const [, closed] = await call('/sessions/close', { body: { counted_cash_cents: 7500 }, register: till.token });
  expect(closed).toMatchObject({ expected_cash_cents: 7500, variance_cents: 0 });
  expect(await call(`/cash-movements/${withdrawal.id as string}/reverse`, { body: {}, register: till.token })).toEqual([409, { message: 'CASH_MOVEMENT_SESSION_CLOSED' }]);
  expect(await call('/cash-movements', { body: movement({ direction: 'in', amount_cents: 100 }), register: till.token })).toEqual([409, { message: 'NO_OPEN_SESSION' }]);
});

test('the body is checked field by field, and a repeated key answers the first movement once', async () => {
  const { till } = await openDrawer(0);
  const cases: [Json, string][] = [
    [{ direction: 'out', amount_cents: 0 }, 'INVALID_CASH_AMOUNT'],
    [{ direction: 'out', amount_cents: 12.5 }, 'INVALID_CASH_AMOUNT'],
    [{ direction: 'sideways', amount_cents: 100 }, 'INVALID_CASH_DIRECTION'],
    [{ direction: 'out', amount_cents: 100, category: 'caution' }, 'INVALID_CASH_CATEGORY'],
    [{ direction: 'out', amount_cents: 100, category: 'other', label: '   ' }, 'CASH_LABEL_REQUIRED'],
  ];
  for (const [body, code] of cases) {
    const [status, reply] = await call('/cash-movements', { body: movement(body), register: till.token });
    expect([status, String(reply.message).split(':')[0]], code).toEqual([400, code]);
  }
  const once = movement({ direction: 'in', amount_cents: 700 });
  const [first, second] = [await call('/cash-movements', { body: once, register: till.token }), await call('/cash-movements', { body: once, register: till.token })];
  expect(second).toEqual(first);
  expect(await expectedOf(till)).toMatchObject({ cash_in_cents: 700 });
});

test('another till cannot cancel into a drawer it does not hold, another shop sees nothing, and the rights are checked', async () => {
  const { till } = await openDrawer(0);
  const other = await openDrawer(0);
  const [, mine] = await call('/cash-movements', { body: movement({ direction: 'out', amount_cents: 300 }), register: till.token });
  expect(await call(`/cash-movements/${mine.id as string}/reverse`, { body: {}, register: other.till.token })).toEqual([409, { message: 'CASH_MOVEMENT_OTHER_TERMINAL' }]);
  expect((await call(`/cash-movements/${randomUUID()}`))[0]).toBe(404);

  const cashier = standin.addUser('operator', { can_sell: true });
  const cashierToken = standin.token({ sub: cashier });
  expect((await call('/cash-movements', { token: cashierToken }))[0]).toBe(403);
  const listed = (await call(`/cash-movements?terminal_id=${till.id}&direction=out`))[1] as unknown as Json[];
  expect(listed.map((row) => row.id)).toEqual([mine.id]);
  expect((await call('/cash-movements?limit=2001'))[0]).toBe(400);
});

test('a movement keeps its document, and the export is a guarded CSV', async () => {
  const { till } = await openDrawer(0);
  const [, withdrawal] = await call('/cash-movements', { body: movement({ direction: 'out', amount_cents: 1234, category: 'other', label: '=HYPERLINK("x")' }), register: till.token });
  const form = new FormData();
  form.append('file', new Blob([Buffer.from('%PDF-1.4\n%%EOF')], { type: 'application/pdf' }), 'ticket.pdf');
  const stored = await fetch(`${standin.url}/stock-documents/cash-movements/${withdrawal.id as string}`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${standin.token()}` } });
  expect(stored.status).toBe(201);
  const documents = (await call(`/stock-documents/cash-movements/${withdrawal.id as string}`))[1] as unknown as Json[];
  expect(documents).toMatchObject([{ file_name: 'ticket.pdf', content_type: 'application/pdf' }]);
  // It opens under the right over cash, not the stock's.
  const cashOnly = standin.token({ sub: standin.addUser('operator', { can_manage_cash: true }) });
  const stockOnly = standin.token({ sub: standin.addUser('operator', { can_view_inventory: true }) });
  const [opened, { url }] = await call(`/stock-documents/${documents[0]!.id as string}/url`, { token: cashOnly });
  expect(opened).toBe(200);
  expect((await standin.request(url as string, { token: cashOnly })).status).toBe(200);
  expect((await call(`/stock-documents/${documents[0]!.id as string}/url`, { token: stockOnly }))[0]).toBe(403);

  const reply = await standin.request(`/cash-movements/export.csv?terminal_id=${till.id}`, { token: standin.token() });
  expect(reply.headers.get('content-disposition')).toContain('mouvements-caisse.csv');
  const text = await reply.text();
  expect(text).toContain("'=HYPERLINK");
  expect(text).toMatch(/12,34/);
});

test('after the close the owner corrects a movement from what it showed: the journal changes, the counted drawer does not', async () => {
  const { till } = await openDrawer(10000);
  const [, recorded] = await call('/cash-movements', { body: movement({ direction: 'out', amount_cents: 2000, label: 'Timbres' }), register: till.token });
  const regularise = (body: Json, token?: string) => call(`/cash-movements/${recorded.id as string}/regularisations`, { body, register: till.token, token });
  const fix = { previous: { amount_cents: 2000, label: 'Timbres' }, next: { amount_cents: 1800, label: 'Timbres poste' }, reason: 'Erreur de saisie' };
  expect(await regularise(fix)).toEqual([409, { message: 'CASH_MOVEMENT_REGULARISATION_SESSION_STILL_OPEN' }]);
  const [, closed] = await call('/sessions/close', { body: { counted_cash_cents: 8000 }, register: till.token });

  const refusals: [Json, number, string][] = [
    [{ ...fix, reason: 'ok' }, 400, 'REGULARISATION_REASON_REQUIRED'],
    [{ ...fix, next: { amount_cents: 2000, label: 'Timbres' } }, 409, 'CASH_MOVEMENT_REGULARISATION_UNCHANGED'],
    [{ ...fix, next: { amount_cents: 1800, label: ' ' } }, 400, 'CASH_LABEL_REQUIRED'],
    [{ ...fix, previous: { amount_cents: 1900, label: 'Timbres' } }, 409, 'REGULARISATION_STALE'],
    [{ ...fix, next: 1800 }, 400, 'REGULARISATION_UNREADABLE'],
  ];
  for (const [body, status, code] of refusals) {
    const [got, reply] = await regularise(body);
    expect([got, String(reply.message).split(':')[0]], code).toEqual([status, code]);
  }
  const cashier = standin.addUser('operator', { can_manage_cash: true });
  expect((await regularise(fix, standin.token({ sub: cashier })))[0]).toBe(403);

  const [status, corrected] = await regularise(fix);
  expect(status).toBe(201);
  expect(corrected).toMatchObject({ amount_cents: 2000, regularisation: { amount_cents: 1800, label: 'Timbres poste' } });
  // The next correction starts from the last one: the first one's figures are out of date.
  expect((await regularise(fix))[1].message).toBe('CASH_MOVEMENT_ALREADY_REGULARISED');
  const [, session] = await call(`/sessions/${closed.id as string}/expected-cash`);
  expect(session).toMatchObject({ cash_out_cents: 2000, expected_cash_cents: 8000 });
  const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(JSON.parse(chain.at(-1)!.payload)).toMatchObject({ correction_kind: 'cash_movement_regularisation', previous_amount_cents: 2000, amount_cents: 1800 });
  expect(verifyChain(chain).valid).toBe(true);
});
