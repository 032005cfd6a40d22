import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appendEntry, readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (path: string, init?: JsonCall) => standin.call(path, init);

/** A sale of the session, written as the sale recording writes it: its sealed entry, the record and its payments. */
function recordSale(sessionId: string, terminalId: string, payments: [method: string, amountCents: number][]) {
  const id = randomUUID();
  const total = payments.reduce((sum, [, amount]) => sum + amount, 0);
  const byMethod = new Map<string, number>();
  for (const [method, amount] of payments) byMethod.set(method, (byMethod.get(method) ?? 0) + amount);
  standin.db.transaction(() => {
    const entry = appendEntry(standin.db, {
      establishmentId: standin.shop.establishmentId,
      terminalId,
      entryType: 'sale',
      occurredAt: new Date().toISOString(),
      amountTotalCents: total,
      operatorUserId: standin.shop.ownerId,
      saleId: id,
      cashSessionId: sessionId,
      payload: { payments_by_method: [...byMethod].map(([method, amount_cents]) => ({ method, amount_cents })) },
    });
    standin.db
      .prepare(
        `INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
           total_ht_cents, total_vat_cents, total_ttc_cents, journal_entry_id, created_at) VALUES (?, ?, ?, ?, ?, ?, 'digest', ?, ?, 0, ?, ?, ?)`,
      )
      .run(id, standin.shop.establishmentId, terminalId, sessionId, `T-${id.slice(0, 8)}`, randomUUID(), standin.shop.ownerId, total, total, entry.id, new Date().toISOString());
    payments.forEach(([method, amount], position) =>
      standin.db.prepare('INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES (?, ?, ?, ?, ?)').run(randomUUID(), id, position, method, amount),
    );
  })();
}

async function openDrawer(float: number) {
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const [status, session] = await call('/sessions/open', { body: { opening_float_cents: float }, register: till.token });
  expect(status).toBe(201);
  return { till, session };
}

test('a till without an open drawer reads "no session"; opening one makes it current', async () => {
  const till = standin.addRegister();
  const [, before] = await call('/sessions/current', { register: till.token });
  expect(before).toMatchObject({ session: null, expected_cash: null, stale: false });
  await call('/sessions/open', { body: { opening_float_cents: 15000 }, register: till.token });
  const [, after] = await call('/sessions/current', { register: till.token });
  expect(after.session).toMatchObject({ status: 'open', opening_float_cents: 15000 });
  expect(await call('/sessions/open', { body: { opening_float_cents: 0 }, register: till.token })).toEqual([409, { message: 'SESSION_ALREADY_OPEN' }]);
});

test('expected cash counts the float and the cash that stayed in the drawer, and the card total apart', async () => {
  const { till, session } = await openDrawer(10000);
  recordSale(session.id as string, till.id, [['cash', 1000], ['cash', 235], ['cash_rounding', -2]]);
  recordSale(session.id as string, till.id, [['card', 4550], ['card_stripe', 999], ['check', 3000]]);
  const [, current] = await call('/sessions/current', { register: till.token });
  expect(current.expected_cash).toMatchObject({ expected_cash_cents: 11235, opening_float_cents: 10000, cash_sales_cents: 1235, card_sales_cents: 4550, card_expected_cents: 4550 });
  expect(current.card_check_due).toBe(true);
  const [, direct] = await call(`/sessions/${session.id as string}/expected-cash`);
  expect(direct).toEqual(current.expected_cash);
});

test('closing seals the count against the expected cash; the chain of opening, closing and justification verifies', async () => {
  const { till, session } = await openDrawer(5000);
  recordSale(session.id as string, till.id, [['cash', 2000]]);
  const [status, closed] = await call('/sessions/close', { body: { counted_cash_cents: 6500, card_counted_cents: null }, register: till.token });
  expect([status, closed]).toMatchObject([200, { status: 'closed', expected_cash_cents: 7000, counted_cash_cents: 6500, variance_cents: -500 }]);
  expect((await call('/sessions/current', { register: till.token }))[1].session).toBeNull();
  expect(await call('/sessions/close', { body: { counted_cash_cents: 1 }, register: till.token })).toEqual([409, { message: 'NO_OPEN_SESSION' }]);

  const [, justified] = await call(`/sessions/${session.id as string}/variance-reason`, { body: { variance_reason: 'change_error' } });
  expect(justified).toMatchObject({ variance_reason: 'change_error' });
  expect((await call(`/sessions/${session.id as string}/variance-reason`, { body: { variance_reason: 'miscount' } }))[1].message).toBe('VARIANCE_ALREADY_JUSTIFIED');

  const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(chain.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale', 'session_close', 'cash_variance_justification']);
  expect(JSON.parse(chain[2]!.payload)).toMatchObject({ counted_cash_cents: 6500, variance_cents: -500, expected_cash_cents: 7000 });
  expect(verifyChain(chain).valid).toBe(true);

  const [, reference] = await call('/sessions/opening-reference', { register: till.token });
  expect(reference).toEqual({ source: 'last_closing', reference_cents: 6500 });
  const [, last] = await call('/sessions/last-closed', { register: till.token });
  expect(last.last_closed).toMatchObject({ id: session.id, cash_left_cents: 6500 });
});

test('the opening float of an open drawer is corrected by a sealed correction, which the expected cash follows', async () => {
  const { till, session } = await openDrawer(5000);
  recordSale(session.id as string, till.id, [['cash', 1000]]);
  const correct = (cents: unknown, token = standin.token()) => call(`/sessions/${session.id as string}/opening-float`, { body: { opening_float_cents: cents }, token });
  expect((await correct(-1))[1].message).toBe('INVALID_FLOAT: opening_float_cents');
  expect((await correct(4000, standin.token({ sub: standin.addUser('operator', { can_sell: true }) })))[0]).toBe(403);
  const [status, corrected] = await correct(4000);
  expect([status, corrected.opening_float_cents]).toEqual([200, 4000]);
  const [, expected] = await call(`/sessions/${session.id as string}/expected-cash`);
  expect(expected).toMatchObject({ opening_float_cents: 4000, expected_cash_cents: 5000 });
  const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(JSON.parse(chain.at(-1)!.payload)).toMatchObject({ correction_kind: 'opening_float', previous_opening_float_cents: 5000, opening_float_cents: 4000 });
  expect(verifyChain(chain).valid).toBe(true);
  await call('/sessions/close', { body: { counted_cash_cents: 5000 }, register: till.token });
  expect(await correct(3000)).toEqual([409, { message: 'SESSION_ALREADY_CLOSED' }]);
});

test('a session left open since an earlier day closes only when the close is forced', async () => {
  const { till, session } = await openDrawer(0);
  standin.db.prepare('UPDATE cash_sessions SET opened_at = ? WHERE id = ?').run(new Date(Date.now() - 36 * 3600_000).toISOString(), session.id);
  expect((await call('/sessions/current', { register: till.token }))[1].stale).toBe(true);
  const [status, refusal] = await call('/sessions/close', { body: { counted_cash_cents: 0 }, register: till.token });
  expect([status, refusal.message]).toEqual([409, 'SESSION_STALE_NOT_ACKNOWLEDGED']);
  const [, closed] = await call('/sessions/close', { body: { counted_cash_cents: 0, forced: true }, register: till.token });
  expect(closed).toMatchObject({ status: 'closed', forced: true, variance_cents: 0 });
});

describe('refusals', () => {
  test.each([
    ['a negative float', '/sessions/open', { opening_float_cents: -1 }, 400, 'INVALID_FLOAT'],
    ['a fractional float', '/sessions/open', { opening_float_cents: 1.5 }, 400, 'INVALID_FLOAT'],
    ['a negative count', '/sessions/close', { counted_cash_cents: -100 }, 400, 'INVALID_COUNT'],
  ])('%s', async (_name, path, body, status, code) => {
    const till = standin.addRegister();
    const [got, reply] = await call(path, { body, register: till.token });
    expect([got, reply.message]).toEqual([status, expect.stringContaining(code)]);
  });

  test('a variance reason is one of the six, and "other" needs its comment', async () => {
    const { till, session } = await openDrawer(0);
    await call('/sessions/close', { body: { counted_cash_cents: 100 }, register: till.token });
    const path = `/sessions/${session.id as string}/variance-reason`;
    expect((await call(path, { body: { variance_reason: 'lost' } }))[1].message).toMatch(/^INVALID_VARIANCE_REASON/);
    expect((await call(path, { body: { variance_reason: 'other' } }))[1].message).toMatch(/^VARIANCE_COMMENT_REQUIRED/);
    expect((await call(path, { body: { variance_reason: 'other', variance_reason_comment: 'x'.repeat(501) } }))[1].message).toMatch(/^INVALID_VARIANCE_COMMENT/);
    expect((await call(path, { body: { variance_reason: 'other', variance_reason_comment: 'Pièce trouvée sous le tiroir' } }))[0]).toBe(200);
  });

  test('a shop with no till cannot open a drawer', async () => {
    const other = await startStandin();
    try {
      const reply = await other.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: other.token() });
      expect([reply.status, ((await reply.json()) as Json).message]).toEqual([409, 'NO_TERMINAL_ENROLLED']);
    } finally {
      await other.close();
    }
  });

  test('rights are checked on the service', async () => {
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    const { till } = await openDrawer(0);
    expect((await call('/sessions/close', { body: { counted_cash_cents: 0 }, register: till.token, token: seller }))[1].message).toMatch(/^PERMISSION_DENIED/);
    const nobody = standin.token({ sub: standin.addUser('operator') });
    expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, register: standin.addRegister().token, token: nobody }))[0]).toBe(403);
    expect((await call('/establishments/me/cash', { method: 'PUT', body: { blind_count_enabled: true }, token: seller }))[0]).toBe(403);
  });
});

test('open drawers list every till of the shop with its live expected cash, and one closes from another till by session or by till', async () => {
  const { till, session } = await openDrawer(2000);
  recordSale(session.id as string, till.id, [['cash', 500]]);
  const here = standin.addRegister('Comptoir');
  const [, drawers] = await call('/sessions/open-drawers', { register: here.token });
  const row = (drawers as unknown as Json[]).find((drawer) => drawer.session_id === session.id);
  expect(row).toMatchObject({ terminal_id: till.id, is_current_register: false, expected_cash_cents: 2500, opened_by_name: 'Test owner' });
  const [status, closed] = await call(`/sessions/${session.id as string}/close`, { body: { counted_cash_cents: 2500 }, register: here.token });
  expect([status, closed.variance_cents]).toEqual([200, 0]);
  const second = await openDrawer(100);
  const [byTill, closedByTill] = await call(`/sessions/${second.till.id}/close`, { body: { counted_cash_cents: 100 }, register: here.token });
  expect([byTill, closedByTill.id]).toEqual([200, second.session.id]);
  const [, after] = await call('/sessions/open-drawers', { register: here.token });
  expect((after as unknown as Json[]).some((drawer) => drawer.session_id === session.id)).toBe(false);
  expect(verifyChain(readChain(standin.db, standin.shop.establishmentId, till.id)).valid).toBe(true);
});

test('cash settings: defaults, a partial update, and a refused field', async () => {
  expect(await call('/establishments/me/cash')).toEqual([200, { default_float_cents: 0, blind_count_enabled: false, cash_variance_reason_threshold_cents: 0 }]);
  const [, saved] = await call('/establishments/me/cash', { method: 'PUT', body: { cash_variance_reason_threshold_cents: 500 } });
  expect(saved).toEqual({ default_float_cents: 0, blind_count_enabled: false, cash_variance_reason_threshold_cents: 500 });
  expect((await call('/establishments/me/cash', { method: 'PUT', body: { default_float_cents: -5 } }))[1].message).toMatch(/^INVALID_DEFAULT_FLOAT/);
  const till = standin.addRegister();
  await call('/establishments/me/cash', { method: 'PUT', body: { default_float_cents: 15000 } });
  expect((await call('/sessions/opening-reference', { register: till.token }))[1]).toEqual({ source: 'setting', reference_cents: 15000 });
  await call('/establishments/me/cash', { method: 'PUT', body: { blind_count_enabled: true } });
  expect((await call('/sessions/opening-reference', { register: till.token }))[1]).toEqual({ source: 'hidden', reference_cents: null });
  expect((await call('/sessions/current', { register: till.token }))[1]).toMatchObject({ blind_count: true, variance_reason_threshold_cents: 500 });
  await call('/establishments/me/cash', { method: 'PUT', body: { default_float_cents: 0, blind_count_enabled: false, cash_variance_reason_threshold_cents: 0 } });
});

describe('supporting documents of a session', () => {
  const upload = (sessionId: string, file: Blob | null, name = 'recu.pdf', token = standin.token()) => {
    const form = new FormData();
    if (file) form.append('file', file, name);
    return fetch(`${standin.url}/stock-documents/cash-sessions/${sessionId}`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${token}` } });
  };

  test('a PDF or a photo is attached and listed, under the last segment of its name only', async () => {
    const { till, session } = await openDrawer(0);
    await call('/sessions/close', { body: { counted_cash_cents: 300 }, register: till.token });
    const attached = await upload(session.id as string, new Blob([Buffer.from('%PDF-1.7 ...')], { type: 'application/pdf' }), 'C:\\Users\\lea\\..\\reçu.pdf');
    expect(attached.status).toBe(201);
    expect(await attached.json()).toMatchObject({ owner_kind: 'cash_session', file_name: 'reçu.pdf', content_type: 'application/pdf', size_bytes: 12 });
    const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0]);
    expect((await upload(session.id as string, new Blob([png], { type: 'image/png' }), 'photo.png')).status).toBe(201);
    const [, listed] = await call(`/stock-documents/cash-sessions/${session.id as string}`);
    expect((listed as unknown as Json[]).map((row) => row.file_name)).toEqual(['reçu.pdf', 'photo.png']);
    // Read beside the session's entries in the journal: the journal's right opens it, the stock's is not asked.
    const documentId = (listed as unknown as Json[])[0]!.id as string;
    const reader = standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) });
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call(`/stock-documents/${documentId}/url`, { token: reader }))[0]).toBe(200);
    expect((await call(`/stock-documents/${documentId}/url`, { token: seller }))[0]).toBe(403);
  });

  test.each([
    ['a program, whatever it claims to be', new Blob(['MZ\x90\x00'], { type: 'application/pdf' }), 415, 'DOCUMENT_TYPE_NOT_ALLOWED'],
    ['an empty file', new Blob([], { type: 'application/pdf' }), 400, 'DOCUMENT_EMPTY'],
    ['no file', null, 400, 'FILE_REQUIRED'],
    ['more than 10 MiB', new Blob([Buffer.concat([Buffer.from('%PDF-'), Buffer.alloc(10_485_761)])], { type: 'application/pdf' }), 413, 'DOCUMENT_TOO_LARGE'],
  ])('%s is refused', async (_name, file, status, code) => {
    const { session } = await openDrawer(0);
    const reply = await upload(session.id as string, file);
    expect([reply.status, ((await reply.json()) as Json).message]).toEqual([status, expect.stringMatching(new RegExp(`^${code}`))]);
  });

  test('a session of another shop is not found, and the right to close is needed', async () => {
    const pdf = new Blob(['%PDF-1.4'], { type: 'application/pdf' });
    expect((await upload(randomUUID(), pdf)).status).toBe(404);
    const { session } = await openDrawer(0);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await upload(session.id as string, pdf, 'recu.pdf', seller)).status).toBe(403);
  });
});
