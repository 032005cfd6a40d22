// Sale submission through the stand-in on loopback: sales per second with everything a sale does
// (catalogue and price check, totals, the stock ledger, the sealed journal entry, the key), against
// a route that inserts the same sale, line and payment rows and nothing else (the floor).
// Run with `npx tsx bench/sales/sale-submission.ts`.
import { randomUUID } from 'node:crypto';
import { route } from '../../standin/src/http/routes.ts';
import { readChain, verifyChain } from '../../standin/src/journal/chain.ts';
import { startStandin } from '../../standin/src/testing/fixture.ts';

const SALES = 400;
const LINES = 3;

const floorRoute = route({
  method: 'POST',
  path: '/bench/sales-floor',
  access: 'session',
  handle({ services, session, register, body }) {
    const sale = body as { lines: { product_id: string; product_name: string; quantity: number; unit_ttc_cents: number; vat_rate: number }[]; payments: { method: string; amount_cents: number }[] };
    const id = randomUUID();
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
        .run(randomUUID(), id, position, line.product_id, line.product_name, line.quantity, line.unit_ttc_cents, line.vat_rate, line.unit_ttc_cents * line.quantity),
    );
    sale.payments.forEach((payment, position) =>
      services.db.prepare('INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES (?, ?, ?, ?, ?)').run(randomUUID(), id, position, payment.method, payment.amount_cents),
    );
    return { status: 201, body: { id } };
  },
});

const standin = await startStandin({ routes: [floorRoute] });
const till = standin.addRegister('Banc');
const token = standin.token();
const headers = { Authorization: `Bearer ${token}`, 'X-Register': till.token, 'Content-Type': 'application/json' };
await fetch(`${standin.url}/sessions/open`, { method: 'POST', headers, body: JSON.stringify({ opening_float_cents: 0 }) });
const at = new Date().toISOString();
const articles = Array.from({ length: LINES }, (_, index) => {
  const id = randomUUID();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, 20, 1000000, ?, ?)")
    .run(id, standin.shop.establishmentId, `Article ${index}`, 1000 + index * 250, at, at);
  return { id, price: 1000 + index * 250 };
});
const lines = articles.map((article) => ({ product_id: article.id, product_name: 'Article', quantity: 2, unit_ttc_cents: article.price, vat_rate: 20 }));
const total = lines.reduce((sum, line) => sum + line.unit_ttc_cents * line.quantity, 0);
const payments = [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: total - 1000 }];

async function salesPerSecond(path: string): Promise<number> {
  const post = () => fetch(`${standin.url}${path}`, { method: 'POST', headers, body: JSON.stringify({ lines, payments, idempotency_key: randomUUID() }) }).then((answer) => {
    if (answer.status !== 201) throw new Error(`${path}: ${answer.status}`);
    return answer.arrayBuffer();
  });
  for (let i = 0; i < 50; i++) await post();
  const rates: number[] = [];
  for (let repetition = 0; repetition < 5; repetition++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < SALES; i++) await post();
    rates.push(SALES / (Number(process.hrtime.bigint() - start) / 1e9));
  }
  return rates.sort((a, b) => a - b)[2]!;
}

const floor = await salesPerSecond('/bench/sales-floor');
const full = await salesPerSecond('/sales');
const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
if (!verifyChain(chain).valid) throw new Error('the chain does not verify');
console.log(`sale submission (${LINES} lines, 2 payments): ${full.toFixed(0)} sales/s with check, ledger and chain; floor ${floor.toFixed(0)} sales/s; ratio ${(full / floor).toFixed(2)}; chain of ${chain.length} entries verifies`);
await standin.close();
