import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../../testing/fixture.ts';
import { readZip } from '../../testing/zip-reader.ts';
import { PDF_DRAWING_MS } from '../issue.ts';
import { EXPORT_LIFETIME_MS, EXPORT_PREPARATION_MS } from './export-jobs.ts';

type Till = { id: string; token: string };

const CAP = 3;
let standin: RunningStandin;
let clock = new Date('2026-12-14T09:00:00Z');
let article = '';
let till: Till;
let base = '';

const later = (ms: number) => {
  clock = new Date(clock.getTime() + ms);
};

beforeAll(async () => {
  standin = await startStandin({ now: () => clock, settings: { testRoutes: true, documentExportMax: CAP } });
  const shop = standin.shop.establishmentId;
  base = `/establishments/${shop}/invoices`;
  article = standin.addArticle({ name: 'Pneu', price_cents: 1200 }, clock.toISOString());
  till = standin.addRegister('Caisse exports');
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till }))[0]).toBe(201);
});
afterAll(() => standin.close());

const call = (path: string, { till, ...init }: JsonCall & { till?: Till } = {}) => standin.call(path, { ...init, register: till?.token });
const refusal = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

/** A customer with `count` invoiced sales of one tyre each; answers the customer and the invoices. */
async function invoicedCustomer(count: number): Promise<{ customer: string; invoices: Json[] }> {
  const name = randomUUID().slice(0, 8);
  const [created, made] = await call('/customers', { body: { first_name: 'Export', last_name: name, email: `${name}@example.test` } });
  expect([created, made.message]).toEqual([201, undefined]);
  const invoices: Json[] = [];
  for (let n = 0; n < count; n++) {
    const [status, sale] = await call('/sales', {
      till,
      body: { lines: [{ product_id: article, product_name: 'Pneu', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 1200 }], idempotency_key: randomUUID() },
    });
    expect(status).toBe(201);
    expect((await call(`/sales/${sale.id}/customer`, { method: 'PATCH', body: { customer_id: made.id } }))[0]).toBe(200);
    const [issued, invoice] = await call(`${base}/for-sale/${sale.id}`, { method: 'POST' });
    expect(issued).toBe(201);
    invoices.push(invoice);
  }
  return { customer: made.id as string, invoices };
}

async function archiveOf(jobId: string): Promise<Buffer> {
  const [status, download] = await call(`${base}/exports/${jobId}/download`);
  expect(status).toBe(200);
  return Buffer.from(await (await fetch(download.url)).arrayBuffer());
}

describe('invoice exports', () => {
  test('the preview counts what the list’s filter finds against the cap, whatever its paging and order', async () => {
    const { customer } = await invoicedCustomer(2);
    const [status, preview] = await call(`${base}/exports/preview?customer=${customer}&limit=1&offset=5&sort=amount&dir=asc`);
    expect([status, preview]).toEqual([200, { count: 2, max: CAP, over_cap: false }]);
    // The list's own parser reads the filter: what it refuses, the preview refuses.
    expect(refusal(await call(`${base}/exports/preview?status=unknown`))).toEqual([400, 'INVALID_INVOICE_QUERY']);
  });

  test('a job is pending, then ready with a ZIP of the PDFs and a summary naming the skipped ones', async () => {
    const { customer, invoices } = await invoicedCustomer(3);
    later(PDF_DRAWING_MS);
    // One invoice's PDF failed: the archive goes without it, the summary says so.
    expect((await call(`/testing/invoices/${invoices[1]!.id}/pdf`, { body: { pdf_status: 'failed' } }))[0]).toBe(200);

    const [status, job] = await call(`${base}/exports`, { body: { customer, status: ['standing'], from: '2026-12-01T00:00:00.000Z', sort: 'amount', limit: 1 } });
    expect(status).toBe(201);
    expect(job).toMatchObject({ status: 'pending', from: '2026-12-01T00:00:00.000Z', to: null, filtered: true, expires_at: null });
    expect(refusal(await call(`${base}/exports/${job.id}/download`))).toEqual([409, 'EXPORT_NOT_READY']);

    later(EXPORT_PREPARATION_MS);
    const [, page] = await call(`${base}/exports?page=1&page_size=10`);
    expect(page.rows[0]).toMatchObject({ id: job.id, status: 'ready', included_count: 2, skipped_count: 1 });
    expect(page.rows[0].expires_at).toBe(new Date(clock.getTime() + EXPORT_LIFETIME_MS).toISOString());

    const entries = readZip(await archiveOf(job.id));
    expect(entries.map((entry) => entry.name)).toEqual([`${invoices[0]!.number}.pdf`, `${invoices[2]!.number}.pdf`, 'recapitulatif.csv']);
    expect(entries.every((entry) => entry.method === 0)).toBe(true);
    expect(entries[0]!.data.subarray(0, 5).toString()).toBe('%PDF-');
    const summary = entries[2]!.data.toString('utf8').replace(/^\uFEFF/, '').trim().split('\r\n');
    expect(summary[0]).toBe('Numéro;Type;Date;Client;Total TTC;Statut;PDF');
    expect(summary.slice(1).map((line) => [line.split(';')[0], line.split(';')[4], line.split(';')[6]])).toEqual([
      [invoices[0]!.number, '12,00', 'inclus'],
      [invoices[1]!.number, '12,00', 'absent'],
      [invoices[2]!.number, '12,00', 'inclus'],
    ]);
  });

  test('an empty filter result and one above the cap make no job', async () => {
    const { customer } = await invoicedCustomer(CAP + 1);
    const [, before] = await call(`${base}/exports`);
    expect(refusal(await call(`${base}/exports`, { body: { customer } }))).toEqual([422, 'EXPORT_TOO_LARGE']);
    expect((await call(`${base}/exports/preview?customer=${customer}`))[1]).toEqual({ count: CAP + 1, max: CAP, over_cap: true });
    expect(refusal(await call(`${base}/exports`, { body: { customer, q: 'nobody-has-this-name' } }))).toEqual([422, 'EXPORT_EMPTY']);
    expect((await call(`${base}/exports`))[1].total).toBe(before.total);
  });

  test('a ready job expires, and then neither downloads nor goes to the accountant', async () => {
    const { customer } = await invoicedCustomer(1);
    later(PDF_DRAWING_MS);
    const [, job] = await call(`${base}/exports`, { body: { customer } });
    later(EXPORT_PREPARATION_MS);
    const [staged, file] = await call('/accountant-sends/stage-stored', { body: { source: 'invoices', source_id: job.id } });
    expect(staged).toBe(201);
    expect(file.file_name).toMatch(/^factures_.*\.zip$/);

    later(EXPORT_LIFETIME_MS);
    const [, page] = await call(`${base}/exports?page=1`);
    expect(page.rows.find((row: Json) => row.id === job.id).status).toBe('expired');
    expect(refusal(await call(`${base}/exports/${job.id}/download`))).toEqual([409, 'EXPORT_NOT_READY']);
    expect(refusal(await call('/accountant-sends/stage-stored', { body: { source: 'invoices', source_id: job.id } }))).toEqual([409, 'EXPORT_NOT_READY']);
  });

  test('jobs come newest first, ten a page; another shop’s or an unknown job is not found; the invoicing right is needed', async () => {
    const { customer } = await invoicedCustomer(1);
    for (let n = 0; n < 11; n++) {
      later(1000);
      expect((await call(`${base}/exports`, { body: { customer } }))[0]).toBe(201);
    }
    const [, first] = await call(`${base}/exports?page=1&page_size=10`);
    const [, second] = await call(`${base}/exports?page=2&page_size=10`);
    expect(first.rows).toHaveLength(10);
    expect(second.rows.length).toBe(first.total - 10);
    const created = [...first.rows, ...second.rows].map((row: Json) => row.created_at);
    expect(created).toEqual([...created].sort().reverse());

    expect(refusal(await call(`${base}/exports/${randomUUID()}/download`))).toEqual([404, 'EXPORT_NOT_FOUND']);
    // Another shop of the same owner neither lists nor hands out this shop's jobs.
    const otherShop = standin.addOwnedShop();
    const elsewhere = standin.token({ establishmentId: otherShop });
    const otherBase = `/establishments/${otherShop}/invoices/exports`;
    expect((await call(`${otherBase}?page=1`, { token: elsewhere }))[1]).toMatchObject({ rows: [], total: 0 });
    expect(refusal(await call(`${otherBase}/${first.rows[0].id}/download`, { token: elsewhere }))).toEqual([404, 'EXPORT_NOT_FOUND']);
    expect(refusal(await call('/accountant-sends/stage-stored', { token: elsewhere, body: { source: 'invoices', source_id: first.rows[0].id } }))).toEqual([404, 'ACCOUNTANT_SOURCE_NOT_FOUND']);
    expect(refusal(await call(`${base}/exports?page=1`, { token: elsewhere }))).toEqual([404, 'ESTABLISHMENT_NOT_FOUND']);
    expect(refusal(await call('/accountant-sends/stage-stored', { body: { source: 'invoices', source_id: randomUUID() } }))).toEqual([404, 'ACCOUNTANT_SOURCE_NOT_FOUND']);
    const clerk = standin.token({ sub: standin.addUser('operator', { can_issue_invoice: false }) });
    expect(refusal(await call(`${base}/exports?page=1`, { token: clerk }))[0]).toBe(403);
  });
});
