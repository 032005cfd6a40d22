import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';
import { appendEntry } from '../journal/chain.ts';
import { runDueClosures } from './automatic.ts';

// A Paris shop (UTC+1 in December) closing at 23:00 local, 22:00 UTC.
let standin: RunningStandin;
let clock = new Date('2026-12-14T08:00:00Z');
let till: { id: string; token: string };
const article = { tyre: '', snack: '' };

type Json = Record<string, unknown>;

function addArticle(price: number, vat: number) {
  const id = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, ?, 100, ?, ?)`)
    .run(id, standin.shop.establishmentId, `Article ${price}`, price, vat, clock.toISOString(), clock.toISOString());
  return id;
}

async function sell(at: string, productId: string, unit: number, vat: number, payments: Json[]) {
  clock = new Date(at);
  const reply = await standin.request('/sales', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': till.token },
    body: JSON.stringify({ lines: [{ product_id: productId, product_name: 'Article', quantity: 1, unit_ttc_cents: unit, vat_rate: vat }], payments, idempotency_key: randomUUID() }),
  });
  expect([reply.status, reply.status === 201 ? null : await reply.json()]).toEqual([201, null]);
}

async function call(path: string, init: { method?: string; body?: unknown; token?: string } = {}): Promise<[number, Json]> {
  const reply = await standin.request(path, { method: init.method ?? 'GET', token: init.token ?? standin.token(), ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }) });
  return [reply.status, (await reply.json()) as Json];
}
const close = (kind: string, token?: string) => call(`/fiscal-closures/${kind}/close`, { method: 'POST', body: {}, token });

beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  till = standin.addRegister('Comptoir');
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  article.tyre = addArticle(1200, 20);
  article.snack = addArticle(211, 5.5);
});
afterAll(() => standin.close());

describe('the daily closure', () => {
  test('previews and seals the day’s sealed sales, by rate, method and scheme, and carries the grand total on', async () => {
    // The drawer's opening is the one entry so far.
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ closure_number: 1, entries_covered: 1, net_ttc_cents: 0 });

    await sell('2026-12-14T09:00:00Z', article.tyre, 1200, 20, [{ method: 'cash', amount_cents: 1200 }]);
    await sell('2026-12-14T10:00:00Z', article.tyre, 1200, 20, [{ method: 'card', payment_scheme: 'visa', amount_cents: 1200 }]);
    await sell('2026-12-14T11:00:00Z', article.snack, 211, 5.5, [{ method: 'check', amount_cents: 211 }]);
    await sell('2026-12-14T12:00:00Z', article.snack, 211, 5.5, [{ method: 'cash', amount_cents: 11 }, { method: 'card', payment_scheme: 'mastercard', amount_cents: 200 }]);

    // By hand: 20 %: 2 x 1200 = 2400 TTC, 2 x 1000 HT; 5.5 %: 2 x 211 = 422 TTC, 2 x 200 HT.
    const [, preview] = await call('/fiscal-closures/daily/preview');
    const figures = {
      ticket_count: 4,
      refund_count: 0,
      gross_sales_ttc_cents: 2822,
      refunds_ttc_cents: 0,
      net_ttc_cents: 2822,
      vat_by_rate: [
        { vat_rate: 20, ht_cents: 2000, vat_cents: 400, ttc_cents: 2400 },
        { vat_rate: 5.5, ht_cents: 400, vat_cents: 22, ttc_cents: 422 },
      ],
      settlements: [
        { method: 'card', amount_cents: 1400 },
        { method: 'cash', amount_cents: 1211 },
        { method: 'check', amount_cents: 211 },
      ],
      scheme_breakdown: { 'card:mastercard': 200, 'card:visa': 1200 },
    };
    expect(preview).toMatchObject({ closure_number: 1, entries_covered: 5, open_session_count: 1, perpetual_total_ttc_cents: 2822, ...figures });

    clock = new Date('2026-12-14T18:00:00Z');
    const [status, sealed] = await close('daily');
    expect(status).toBe(201);
    expect(sealed).toMatchObject({ closure_number: 1, period_type: 'daily', business_date: '2026-12-14', ticket_count: 4, ht_cents: 2400, vat_cents: 422, net_ttc_cents: 2822 });
    expect((sealed.closed_by as Json).id).toBe(standin.shop.ownerId);

    // The day is sealed: its entries are covered, and the same business day cannot be closed again.
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ closure_number: 2, entries_covered: 0, perpetual_total_ttc_cents: 2822 });
    await sell('2026-12-14T19:00:00Z', article.snack, 211, 5.5, [{ method: 'cash', amount_cents: 211 }]);
    // A sale's entry names the closure that sealed its day; one made after it, none yet.
    const [, day] = await call(`/journal?from=2026-12-14T00:00:00Z&to=2026-12-14T23:59:59Z&terminal_id=${till.id}`);
    const sales = (day as unknown as Json[]).filter((entry) => entry.entry_type === 'sale');
    expect(sales.map((entry) => entry.sale_closure)).toEqual([null, ...Array(4).fill({ period_type: 'daily', closure_number: 1 })]);
    expect(sales.every((entry) => entry.act_session_status === 'open')).toBe(true);
    expect(await close('daily')).toEqual([409, expect.objectContaining({ message: expect.stringMatching(/^DAY_ALREADY_CLOSED/) })]);
    // What the end of the day reads: the day is sealed, and its Z has nothing left to seal.
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ entries_covered: 0 });
    const current = await standin.request('/sessions/current', { token: standin.token(), headers: { 'X-Register': till.token } });
    expect(await current.json()).toMatchObject({ day_sealed: true });

    // After 23:00 local the sale counts for the next day, whose closure carries the grand total on.
    clock = new Date('2026-12-15T09:00:00Z');
    await sell('2026-12-15T09:00:00Z', article.tyre, 1200, 20, [{ method: 'cash', amount_cents: 1200 }]);
    const [, next] = await call('/fiscal-closures/daily/preview');
    expect(next).toMatchObject({ closure_number: 2, entries_covered: 2, net_ttc_cents: 1411, perpetual_total_ttc_cents: 2822 + 1411 });
    expect((await close('daily'))[1]).toMatchObject({ closure_number: 2, business_date: '2026-12-15', net_ttc_cents: 1411 });
  });

  test('lists closures newest first, filtered by day and closer', async () => {
    const [, all] = await call('/fiscal-closures/daily');
    expect((all.rows as Json[]).map((row) => row.closure_number)).toEqual([2, 1]);
    expect(all).toMatchObject({ has_automatic: false, truncated: false, closers: [expect.objectContaining({ id: standin.shop.ownerId })] });
    const [, one] = await call('/fiscal-closures/daily?from_day=2026-12-15&to_day=2026-12-15');
    expect((one.rows as Json[]).map((row) => row.business_date)).toEqual(['2026-12-15']);
    expect(((await call('/fiscal-closures/daily?closed_by=automatic'))[1].rows as Json[])).toEqual([]);
    expect((await call('/fiscal-closures/daily?from_day=15-12-2026'))).toEqual([400, expect.objectContaining({ message: expect.stringMatching(/^INVALID_PERIOD/) })]);
    expect((await call('/fiscal-closures/daily?closed_by=robert'))).toEqual([400, expect.objectContaining({ message: expect.stringMatching(/^INVALID_OPERATOR_ID/) })]);
  });

  test('needs the closing right to seal, and reading the journal to preview', async () => {
    const viewer = standin.addUser('operator', { can_view_journal: true });
    const stranger = standin.addUser('operator');
    expect((await close('daily', standin.token({ sub: viewer })))[0]).toBe(403);
    expect((await call('/fiscal-closures/daily/preview', { token: standin.token({ sub: stranger }) }))[0]).toBe(403);
    expect((await call('/fiscal-closures/weekly/preview'))[0]).toBe(404);
  });

  test('refuses to count an entry altered behind the service', async () => {
    clock = new Date('2026-12-16T09:00:00Z');
    await sell('2026-12-16T09:00:00Z', article.tyre, 1200, 20, [{ method: 'cash', amount_cents: 1200 }]);
    const row = standin.db.prepare("SELECT id, payload FROM journal_entries WHERE entry_type = 'sale' ORDER BY occurred_at DESC LIMIT 1").get() as { id: string; payload: string };
    const forged = row.payload.replace('"total_ttc_cents":1200', '"total_ttc_cents":12');
    editBehindTheService(standin.db, ['journal_entries'], () => standin.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(forged, row.id));
    expect(await call('/fiscal-closures/daily/preview')).toEqual([409, expect.objectContaining({ message: expect.stringMatching(/^JOURNAL_ENTRY_ALTERED/) })]);
    expect((await close('daily'))[1]).toMatchObject({ message: expect.stringMatching(/^JOURNAL_ENTRY_ALTERED/) });
    editBehindTheService(standin.db, ['journal_entries'], () => standin.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(row.payload, row.id));
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ entries_covered: 1, net_ttc_cents: 1200 });
  });
});

describe('a VAT regularisation', () => {
  test('is counted apart from the sales, in the day and in the month', async () => {
    standin.db.transaction(() =>
      appendEntry(standin.db, {
        establishmentId: standin.shop.establishmentId,
        terminalId: till.id,
        entryType: 'correction',
        occurredAt: clock.toISOString(),
        amountTotalCents: 0,
        operatorUserId: standin.shop.ownerId,
        payload: { correction_kind: 'vat_regularisation', vat_due_cents: 200, by_rate: [{ vat_rate: 20, collected_cents: 1200, vat_cents: 200 }] },
      }),
    )();
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ net_ttc_cents: 1200, vat_regularisation: { vat_cents: 200, exempt_ttc_cents: 1200 } });
  });
});

describe('closure reports', () => {
  test('give a sealed day’s figures, settlements with counts, its tickets and its seal', async () => {
    const [status, report] = await call('/fiscal-closures/daily/1/report');
    expect(status).toBe(200);
    expect(report).toMatchObject({
      period_type: 'daily',
      business_date: '2026-12-14',
      sealed: true,
      previous_closure_number: null,
      next_closure_number: 2,
      figures: { net_ttc_cents: 2822, ht_cents: 2400, vat_cents: 422, ticket_count: 4, average_ticket_ttc_cents: 706 },
      settlements: [
        { method: 'card', amount_cents: 1400, count: 2, schemes: [{ payment_scheme: 'visa', amount_cents: 1200, count: 1 }, { payment_scheme: 'mastercard', amount_cents: 200, count: 1 }] },
        { method: 'cash', amount_cents: 1211, count: 2, schemes: [] },
        { method: 'check', amount_cents: 211, count: 1, schemes: [] },
      ],
      inner_closures: [],
      seal: { entries_covered: 5, perpetual_previous_ttc_cents: 0, perpetual_total_ttc_cents: 2822 },
    });
    const detail = report.detail as { tickets: Json[]; by_terminal: Json[]; drawers: Json[] };
    expect(detail.tickets.map((ticket) => ticket.total_ttc_cents)).toEqual([1200, 1200, 211, 211]);
    expect(detail.by_terminal).toEqual([{ terminal_id: till.id, is_system: false, label: 'Comptoir', ticket_count: 4, net_ttc_cents: 2822 }]);
    // Still open, the drawer shows what it should hold now: its cash takings so far, the later days' too.
    expect(detail.drawers).toEqual([expect.objectContaining({ terminal_label: 'Comptoir', status: 'open', opening_float_cents: 0, expected_cash_cents: 3822 })]);
    expect((await call('/fiscal-closures/daily/9/report'))[0]).toBe(404);
  });

  test('give the live report of the day so far, unsealed', async () => {
    const [, live] = await call('/fiscal-closures/daily/live');
    expect(live).toMatchObject({ sealed: false, seal: null, closed_by: null, previous_closure_number: 2, next_closure_number: null, figures: { net_ttc_cents: 1200, ticket_count: 1 } });
  });

  test('print as rows at the printer’s width, and as a named PDF', async () => {
    const [status, printed] = await call('/fiscal-closures/daily/1/print', { method: 'POST', body: { columns: 32 } });
    expect(status).toBe(200);
    const texts = (printed.rows as { kind: string; text?: string }[]).filter((row) => row.kind === 'text').map((row) => row.text!);
    expect(texts[0]!.trim()).toBe('TICKET Z n°000001');
    expect(texts.every((text) => text.length <= 32)).toBe(true);
    const net = texts.find((text) => text.startsWith('Ventes nettes TTC'))!;
    expect([net.length, /28,22\s€$/u.test(net)]).toEqual([32, true]);
    expect((await call('/fiscal-closures/daily/live/print', { method: 'POST', body: { columns: 5 } }))[0]).toBe(400);
    const pdf = await standin.request('/fiscal-closures/daily/1/pdf', { token: standin.token() });
    expect([pdf.status, pdf.headers.get('content-type'), pdf.headers.get('content-disposition')]).toEqual([200, 'application/pdf', 'attachment; filename="ticket-z-000001.pdf"']);
    expect(Buffer.from(await pdf.arrayBuffer()).subarray(0, 5).toString()).toBe('%PDF-');
    const live = await standin.request('/fiscal-closures/daily/live/pdf', { token: standin.token() });
    expect(live.headers.get('content-disposition')).toBe('attachment; filename="rapport-x.pdf"');
  });

  test('refuse a detail that no longer gives the sealed figures', async () => {
    const entry = standin.db.prepare("SELECT c.journal_entry_id FROM fiscal_closure_entries c JOIN fiscal_closures f ON f.id = c.closure_id WHERE f.closure_number = 2 AND f.period_type = 'daily' LIMIT 1").get() as { journal_entry_id: string };
    standin.db.prepare('DELETE FROM fiscal_closure_entries WHERE journal_entry_id = ?').run(entry.journal_entry_id);
    expect((await call('/fiscal-closures/daily/2/report'))).toEqual([409, expect.objectContaining({ message: expect.stringMatching(/^CLOSURE_REPORT_MISMATCH/) })]);
    standin.db.prepare("INSERT INTO fiscal_closure_entries (journal_entry_id, closure_id) SELECT ?, id FROM fiscal_closures WHERE closure_number = 2 AND period_type = 'daily'").run(entry.journal_entry_id);
    expect((await call('/fiscal-closures/daily/2/report'))[0]).toBe(200);
  });
});

describe('monthly and yearly recapitulations', () => {
  test('seal the closures below them, once', async () => {
    clock = new Date('2026-12-16T18:00:00Z');
    expect((await close('daily'))[1]).toMatchObject({ closure_number: 3 });
    const [, preview] = await call('/fiscal-closures/monthly/preview');
    expect(preview).toMatchObject({ closure_number: 1, net_ttc_cents: 2822 + 1411 + 1200, ticket_count: 7, entries_covered: 9, perpetual_total_ttc_cents: 5433, vat_regularisation: { vat_cents: 200, exempt_ttc_cents: 1200 } });
    expect((await close('monthly'))[1]).toMatchObject({ closure_number: 1, period_type: 'monthly', business_date: '2026-12-16', net_ttc_cents: 5433 });
    expect((await call('/fiscal-closures/monthly/preview'))[1]).toMatchObject({ closure_number: 2, entries_covered: 0 });
    const [, report] = await call('/fiscal-closures/monthly/1/report');
    expect(report).toMatchObject({ detail: null, seal: { perpetual_total_ttc_cents: 5433 }, settlements: expect.arrayContaining([expect.objectContaining({ method: 'cash', amount_cents: 3822, count: null })]) });
    expect((report.inner_closures as Json[]).map((inner) => [inner.closure_number, inner.business_date, inner.net_ttc_cents])).toEqual([
      [1, '2026-12-14', 2822], [2, '2026-12-15', 1411], [3, '2026-12-16', 1200],
    ]);
    expect((await close('yearly'))[1]).toMatchObject({ closure_number: 1, period_type: 'yearly', net_ttc_cents: 5433, ticket_count: 7 });
    expect((await close('yearly'))[1]).toMatchObject({ message: expect.stringMatching(/^NOTHING_TO_CLOSE/) });
  });
});

describe('the closure schedule', () => {
  test('defaults, is saved by the owner only, and refuses values out of range', async () => {
    expect((await call('/establishments/me/closure-schedule'))[1]).toEqual({ closing_hour: 23, fiscal_year_start_month: 1, auto_daily_close: true, timezone: 'Europe/Paris' });
    const schedule = { closing_hour: 20, fiscal_year_start_month: 7, auto_daily_close: false };
    expect(await call('/establishments/me/closure-schedule', { method: 'PUT', body: schedule })).toEqual([200, { ...schedule, timezone: 'Europe/Paris' }]);
    for (const wrong of [{ ...schedule, closing_hour: 24 }, { ...schedule, fiscal_year_start_month: 0 }, { ...schedule, auto_daily_close: 'yes' }, { closing_hour: 20 }]) {
      expect((await call('/establishments/me/closure-schedule', { method: 'PUT', body: wrong }))[1]).toMatchObject({ message: expect.stringMatching(/^INVALID_CLOSURE_SCHEDULE/) });
    }
    const operator = standin.addUser('operator', { can_view_journal: true });
    expect((await call('/establishments/me/closure-schedule', { method: 'PUT', body: schedule, token: standin.token({ sub: operator }) }))[0]).toBe(403);
    await call('/establishments/me/closure-schedule', { method: 'PUT', body: { closing_hour: 23, fiscal_year_start_month: 1, auto_daily_close: true } });
  });

  test('a training twin closes its days by its shop’s schedule, which training cannot change', async () => {
    const shop = await startStandin();
    try {
      const ask = async (token: string, method = 'GET', body?: unknown) => {
        const reply = await shop.request('/establishments/me/closure-schedule', { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
        return [reply.status, await reply.json()];
      };
      shop.db.prepare('UPDATE establishments SET training_enabled = 1 WHERE id = ?').run(shop.shop.establishmentId);
      const entered = await shop.request('/training/enter', { method: 'POST', token: shop.token(), body: JSON.stringify({ supervisor_user_id: shop.shop.ownerId }) });
      const training = ((await entered.json()) as { training_token: string }).training_token;
      const schedule = { closing_hour: 0, fiscal_year_start_month: 4, auto_daily_close: false };
      await ask(shop.token(), 'PUT', schedule);
      expect(await ask(training)).toEqual([200, { ...schedule, timezone: 'Europe/Paris' }]);
      expect(await ask(training, 'PUT', { ...schedule, closing_hour: 5 })).toEqual([403, { message: 'TRAINING_SCOPE_MISMATCH' }]);
      expect((await ask(shop.token()))[1]).toMatchObject({ closing_hour: 0 });
    } finally {
      shop.close();
    }
  });
});

describe('automatic closures', () => {
  let shop: RunningStandin;
  let now = new Date('2026-11-02T08:00:00Z');
  let register: { id: string; token: string };
  let snack = '';

  beforeAll(async () => {
    shop = await startStandin({ now: () => now });
    register = shop.addRegister('Comptoir');
    // The shop has traded since before the days the test moves its clock to.
    shop.db.prepare("UPDATE establishments SET went_live_at = '2026-01-01T00:00:00.000Z'").run();
    snack = randomUUID();
    shop.db
      .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Barre', 500, 20, 100, ?, ?)`)
      .run(snack, shop.shop.establishmentId, now.toISOString(), now.toISOString());
    const opened = await shop.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: shop.token(), headers: { 'X-Register': register.token } });
    expect(opened.status).toBe(201);
  });
  afterAll(() => shop.close());

  async function sellAt(at: string, cents: number) {
    now = new Date(at);
    const reply = await shop.request('/sales', {
      method: 'POST',
      token: shop.token(),
      headers: { 'X-Register': register.token },
      body: JSON.stringify({ lines: [{ product_id: snack, product_name: 'Barre', quantity: cents / 500, unit_ttc_cents: 500, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: cents }], idempotency_key: randomUUID() }),
    });
    expect(reply.status).toBe(201);
  }
  const closures = (kind: string) => shop.db.prepare('SELECT closure_number, business_date, closed_by FROM fiscal_closures WHERE period_type = ? ORDER BY closure_number').all(kind);
  const events = () => shop.db.prepare('SELECT event_code, actor_user_id, payload FROM technical_events ORDER BY sequence_number').all() as { event_code: string; payload: string }[];
  const notices = () => shop.db.prepare('SELECT kind, params FROM notifications ORDER BY created_at, rowid').all() as { kind: string; params: string }[];

  test('close each ended day at the closing hour, a missed day first, each told once', async () => {
    await sellAt('2026-11-02T10:00:00Z', 500); // Monday 4
    await sellAt('2026-11-03T10:00:00Z', 1000); // Tuesday 5
    now = new Date('2026-11-03T22:00:00Z'); // Tuesday 23:00 local: the service ran neither night
    runDueClosures(shop.app.services);
    expect(closures('daily')).toEqual([
      { closure_number: 1, business_date: '2026-11-02', closed_by: null },
      { closure_number: 2, business_date: '2026-11-03', closed_by: null },
    ]);
    const [monday, tuesday] = [1, 2].map((number) => shop.db.prepare("SELECT payload FROM journal_entries WHERE terminal_id = 'closures' AND sequence_number = ?").get(number) as { payload: string });
    expect(JSON.parse(monday!.payload)).toMatchObject({ entries_covered: 2, perpetual_total_ttc_cents: 500, fiscal: { net_ttc_cents: 500 } });
    expect(JSON.parse(tuesday!.payload)).toMatchObject({ entries_covered: 1, perpetual_previous_ttc_cents: 500, perpetual_total_ttc_cents: 1500 });
    expect(events().map((event) => [event.event_code, JSON.parse(event.payload)])).toEqual([
      ['closure_sealed', { period_type: 'daily', closure_number: 1, automatic: true }],
      ['closure_sealed', { period_type: 'daily', closure_number: 2, automatic: true }],
    ]);
    expect(notices().map((notice) => [notice.kind, JSON.parse(notice.params)])).toEqual([
      ['fiscal_closure_missed', { business_date: '2026-11-02', closure_number: 1 }],
      ['fiscal_closure_automatic', { closure_number: 2, net_ttc_cents: 1000 }],
    ]);
    // Running again seals nothing more.
    runDueClosures(shop.app.services);
    expect(closures('daily')).toHaveLength(2);
    expect(events()).toHaveLength(2);
  });

  test('keep a sale after the closing hour for the next day, and seal an ended month over its days', async () => {
    await sellAt('2026-11-03T22:30:00Z', 500); // Tuesday 23:30 local: Wednesday's
    now = new Date('2026-12-01T08:00:00Z');
    runDueClosures(shop.app.services);
    expect(closures('daily')).toEqual([
      expect.objectContaining({ closure_number: 1 }),
      expect.objectContaining({ closure_number: 2 }),
      { closure_number: 3, business_date: '2026-11-04', closed_by: null },
    ]);
    expect(closures('monthly')).toEqual([{ closure_number: 1, business_date: '2026-11-04', closed_by: null }]);
    expect(closures('yearly')).toEqual([]);
    const monthly = shop.db.prepare("SELECT payload FROM journal_entries WHERE terminal_id = 'closures' ORDER BY sequence_number DESC LIMIT 1").get() as { payload: string };
    expect(JSON.parse(monthly.payload)).toMatchObject({ period_type: 'monthly', inner_closure_numbers: [1, 2, 3], fiscal: { net_ttc_cents: 2000, ticket_count: 3 } });
  });

  test('leave the days alone when the shop closes them by hand', async () => {
    shop.db.prepare('INSERT INTO closure_schedules (establishment_id, closing_hour, fiscal_year_start_month, auto_daily_close) VALUES (?, 23, 1, 0)').run(shop.shop.establishmentId);
    await sellAt('2026-12-01T10:00:00Z', 500);
    now = new Date('2026-12-03T08:00:00Z');
    runDueClosures(shop.app.services);
    expect(closures('daily')).toHaveLength(3);
  });

  test('tell once a day that an altered entry keeps a day from closing, and close nothing', async () => {
    shop.db.prepare('UPDATE closure_schedules SET auto_daily_close = 1').run();
    const row = shop.db.prepare("SELECT id, payload FROM journal_entries WHERE entry_type = 'sale' ORDER BY occurred_at DESC LIMIT 1").get() as { id: string; payload: string };
    editBehindTheService(shop.db, ['journal_entries'], () => shop.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(row.payload.replace('"total_ttc_cents":500', '"total_ttc_cents":5'), row.id));
    runDueClosures(shop.app.services);
    now = new Date('2026-12-03T09:00:00Z');
    runDueClosures(shop.app.services);
    expect(closures('daily')).toHaveLength(3);
    expect(events().filter((event) => event.event_code === 'closure_failed').map((event) => JSON.parse(event.payload))).toEqual([{ error_code: 'JOURNAL_ENTRY_ALTERED' }]);
  });

  test('seal an ended fiscal year over its months', () => {
    const row = shop.db.prepare("SELECT id, payload FROM journal_entries WHERE entry_type = 'sale' ORDER BY occurred_at DESC LIMIT 1").get() as { id: string; payload: string };
    editBehindTheService(shop.db, ['journal_entries'], () => shop.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(row.payload.replace('"total_ttc_cents":5,', '"total_ttc_cents":500,'), row.id));
    now = new Date('2027-01-01T08:00:00Z');
    runDueClosures(shop.app.services);
    expect(closures('daily').map((closure) => (closure as Json).business_date)).toEqual(['2026-11-02', '2026-11-03', '2026-11-04', '2026-12-01']);
    expect(closures('monthly').map((closure) => (closure as Json).business_date)).toEqual(['2026-11-04', '2026-12-01']);
    expect(closures('yearly')).toEqual([{ closure_number: 1, business_date: '2026-12-01', closed_by: null }]);
    const yearly = shop.db.prepare("SELECT payload FROM journal_entries WHERE terminal_id = 'closures' ORDER BY sequence_number DESC LIMIT 1").get() as { payload: string };
    expect(JSON.parse(yearly.payload)).toMatchObject({ period_type: 'yearly', inner_closure_numbers: [1, 2], fiscal: { net_ttc_cents: 2500, ticket_count: 4 } });
  });
});
