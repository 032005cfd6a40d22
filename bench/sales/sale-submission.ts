// Sale submission through the stand-in on loopback.
// 1. Sales per second with everything a sale does (catalogue and price check, totals, the stock
//    ledger, the sealed journal entry, the key), against a route that inserts the same sale, line
//    and payment rows and nothing else (the floor). Runs of the two alternate, so that both see the
//    same load of a shared machine; the ratio reported is the median of the runs' ratios.
//    The processor time per submission is reported beside the rates. Then the pages one
//    submission writes to the log, for each route: the log is emptied before each of 51 single
//    submissions and its frames counted after.
// 2. The same submission once the shop holds 10,000 and 50,000 recorded sales, against a shop
//    with none: a sale must cost the same whatever the shop's history.
// Run with `npx tsx bench/sales/sale-submission.ts`.
import { randomUUID } from 'node:crypto';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { orderedId } from '../../standin/src/db/ordered-id.ts';
import { fingerprint, storeAnswer } from '../../standin/src/http/idempotency.ts';
import { route } from '../../standin/src/http/routes.ts';
import { readChain, verifyChain } from '../../standin/src/journal/chain.ts';
import { recordSale } from '../../standin/src/sales/record-sale.ts';
import { startStandin, type RunningStandin } from '../../standin/src/testing/fixture.ts';

const SALES = 200;
const RUNS = 11;
const LINES = 3;
const HISTORIES = [10_000, 50_000];
const PAGE_SAMPLES = 51;
// Sales recorded per transaction while the history is filled in.
const FILL_BATCH = 500;

const floorRoute = route({
  method: 'POST',
  path: '/bench/sales-floor',
  access: 'session',
  handle({ services, session, register, body }) {
    const sale = body as { lines: { product_id: string; product_name: string; quantity: number; unit_ttc_cents: number; vat_rate: number }[]; payments: { method: string; amount_cents: number }[] };
    // The rows carry ids made as the service makes them.
    const id = orderedId();
    const total = sale.payments.reduce((sum, payment) => sum + payment.amount_cents, 0);
    const sessionId = (services.db.prepare("SELECT id FROM cash_sessions WHERE terminal_id = ? AND status = 'open'").get(register!.id) as { id: string }).id;
    services.db
      .prepare(
        `INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
           total_ht_cents, total_vat_cents, total_ttc_cents, created_at) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, 0, ?, ?)`,
      )
      .run(id, session!.establishmentId, register!.id, sessionId, `F-${id}`, randomUUID(), session!.userId, total, total, new Date().toISOString());
    sale.lines.forEach((line, position) =>
      services.db
        .prepare('INSERT INTO sale_lines (id, sale_id, position, product_id, product_name, quantity, unit_ttc_cents, vat_rate, line_ttc_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)')
        .run(orderedId(), id, position, line.product_id, line.product_name, line.quantity, line.unit_ttc_cents, line.vat_rate, line.unit_ttc_cents * line.quantity),
    );
    sale.payments.forEach((payment, position) =>
      services.db.prepare('INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES (?, ?, ?, ?, ?)').run(orderedId(), id, position, payment.method, payment.amount_cents),
    );
    return { status: 201, body: { id } };
  },
});

interface Shop {
  standin: RunningStandin;
  till: { id: string; token: string };
  sessionId: string;
  headers: Record<string, string>;
  ticket: { lines: { product_id: string; product_name: string; quantity: number; unit_ttc_cents: number; vat_rate: number }[]; payments: { method: string; amount_cents: number }[] };
}

/** A stand-in with one till, its drawer open, and the three counted articles every sale takes. */
async function openShop(): Promise<Shop> {
  const standin = await startStandin({ routes: [floorRoute] });
  const till = standin.addRegister('Banc');
  const headers = { Authorization: `Bearer ${standin.token()}`, 'X-Register': till.token, 'Content-Type': 'application/json' };
  const opened = await fetch(`${standin.url}/sessions/open`, { method: 'POST', headers, body: JSON.stringify({ opening_float_cents: 0 }) });
  const { id: sessionId } = (await opened.json()) as { id: string };
  const at = new Date().toISOString();
  const lines = Array.from({ length: LINES }, (_, index) => {
    const id = randomUUID();
    const price = 1000 + index * 250;
    standin.db
      .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, 20, 10000000, ?, ?)")
      .run(id, standin.shop.establishmentId, `Article ${index}`, price, at, at);
    return { product_id: id, product_name: 'Article', quantity: 2, unit_ttc_cents: price, vat_rate: 20 };
  });
  const total = lines.reduce((sum, line) => sum + line.unit_ttc_cents * line.quantity, 0);
  return { standin, till, sessionId, headers, ticket: { lines, payments: [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: total - 1000 }] } };
}

/**
 * One run of `SALES` submissions, one after the other: sales per second, and the processor time
 * the process spent per submission (client and service, user and system), which other sessions'
 * load stretches far less than the time on the clock.
 */
async function runOf(shop: Shop, path: string): Promise<{ rate: number; cpuMs: number }> {
  const start = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  for (let i = 0; i < SALES; i++) {
    const answer = await fetch(`${shop.standin.url}${path}`, { method: 'POST', headers: shop.headers, body: JSON.stringify({ ...shop.ticket, idempotency_key: randomUUID() }) });
    if (answer.status !== 201) throw new Error(`${path}: ${answer.status} ${await answer.text()}`);
    await answer.arrayBuffer();
  }
  const { user, system } = process.cpuUsage(cpu);
  return { rate: SALES / (Number(process.hrtime.bigint() - start) / 1e9), cpuMs: (user + system) / 1000 / SALES };
}

const rateOf = async (shop: Shop, path: string) => (await runOf(shop, path)).rate;

/** Pages written to the log by one submission, on average over `PAGE_SAMPLES` of them (a page split counts). */
async function logPagesOf(shop: Shop, path: string): Promise<number> {
  const { db, settings } = shop.standin;
  const frameBytes = (db.pragma('page_size', { simple: true }) as number) + 24;
  const pages: number[] = [];
  for (let i = 0; i < PAGE_SAMPLES; i++) {
    db.pragma('wal_checkpoint(TRUNCATE)');
    const answer = await fetch(`${shop.standin.url}${path}`, { method: 'POST', headers: shop.headers, body: JSON.stringify({ ...shop.ticket, idempotency_key: randomUUID() }) });
    if (answer.status !== 201) throw new Error(`${path}: ${answer.status} ${await answer.text()}`);
    await answer.arrayBuffer();
    // The log's header is 32 bytes, then each frame a 24-byte header and its page.
    pages.push((statSync(join(settings.dataDir, 'standin.sqlite-wal')).size - 32) / frameBytes);
  }
  return pages.reduce((sum, count) => sum + count, 0) / pages.length;
}

const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** Records sales with the service's own writer and keys, as submissions would have, up to `count`. */
function fillHistory(shop: Shop, count: number): void {
  const { db, shop: { establishmentId, ownerId } } = shop.standin;
  const recorded = () => (db.prepare('SELECT count(*) AS n FROM sales WHERE establishment_id = ?').get(establishmentId) as { n: number }).n;
  let missing = count - recorded();
  while (missing > 0) {
    const batch = Math.min(FILL_BATCH, missing);
    db.transaction(() => {
      for (let i = 0; i < batch; i++) {
        const body = { ...shop.ticket, idempotency_key: randomUUID() };
        const now = new Date();
        const sale = recordSale({ db, establishmentId, terminalId: shop.till.id, sessionId: shop.sessionId, operatorUserId: ownerId, discountPolicy: { kind: 'none' }, now }, body);
        storeAnswer(db, establishmentId, body.idempotency_key, fingerprint('POST', '/sales', shop.till.id, body), { status: 201, body: sale }, now);
      }
    })();
    missing -= batch;
  }
}

/** Lets the server end the connections left idle while the history was filled in, before the next run opens new ones. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 6_000));

// 1. Against the floor.
const shop = await openShop();
await rateOf(shop, '/bench/sales-floor');
await rateOf(shop, '/sales');
const pairs: { full: number; floor: number; fullCpuMs: number; floorCpuMs: number }[] = [];
for (let run = 0; run < RUNS; run++) {
  const floor = await runOf(shop, '/bench/sales-floor');
  const full = await runOf(shop, '/sales');
  pairs.push({ floor: floor.rate, full: full.rate, floorCpuMs: floor.cpuMs, fullCpuMs: full.cpuMs });
}
const chain = readChain(shop.standin.db, shop.standin.shop.establishmentId, shop.till.id);
if (!verifyChain(chain).valid) throw new Error('the chain does not verify');
console.log(
  `sale submission (${LINES} lines, 2 payments): ${median(pairs.map((pair) => pair.full)).toFixed(0)} sales/s with check, ledger and chain; ` +
    `floor ${median(pairs.map((pair) => pair.floor)).toFixed(0)} sales/s; ratio ${median(pairs.map((pair) => pair.full / pair.floor)).toFixed(2)} ` +
    `(runs ${pairs.map((pair) => (pair.full / pair.floor).toFixed(2)).join(', ')}); chain of ${chain.length} entries verifies`,
);
console.log(
  `processor time per submission (median of the runs): sale ${median(pairs.map((pair) => pair.fullCpuMs)).toFixed(2)} ms, ` +
    `floor ${median(pairs.map((pair) => pair.floorCpuMs)).toFixed(2)} ms; ratio ${median(pairs.map((pair) => pair.floorCpuMs / pair.fullCpuMs)).toFixed(2)}`,
);
console.log(`log pages per submission (mean of ${PAGE_SAMPLES}): sale ${(await logPagesOf(shop, '/sales')).toFixed(1)}, floor ${(await logPagesOf(shop, '/bench/sales-floor')).toFixed(1)}`);
await shop.standin.close();

// 2. Against the shop's history: a fresh shop's first sales, then the same shop filled to each size.
const grown = await openShop();
await rateOf(grown, '/sales');
const atStart = median([await rateOf(grown, '/sales'), await rateOf(grown, '/sales'), await rateOf(grown, '/sales')]);
const figures = [`0: ${(1000 / atStart).toFixed(2)} ms`];
for (const history of HISTORIES) {
  const filling = process.hrtime.bigint();
  fillHistory(grown, history);
  const filledIn = Number(process.hrtime.bigint() - filling) / 1e9;
  await settle();
  await rateOf(grown, '/sales');
  const rate = median([await rateOf(grown, '/sales'), await rateOf(grown, '/sales'), await rateOf(grown, '/sales')]);
  figures.push(`${history.toLocaleString('en')}: ${(1000 / rate).toFixed(2)} ms (ratio to 0: ${(atStart / rate).toFixed(2)}; filled in ${filledIn.toFixed(0)} s)`);
}
const grownChain = readChain(grown.standin.db, grown.standin.shop.establishmentId, grown.till.id);
if (!verifyChain(grownChain).valid) throw new Error('the grown chain does not verify');
console.log(`sale submission per sale, by sales already recorded: ${figures.join('; ')}; chain of ${grownChain.length} entries verifies`);
await grown.standin.close();
