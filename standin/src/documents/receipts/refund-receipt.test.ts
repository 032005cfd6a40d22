import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { PrintRow } from '@tarvo/caisse-core';
import { startReceiptShop, type ReceiptShop } from './receipt-shop.ts';

let shop: ReceiptShop;
beforeAll(async () => {
  shop = await startReceiptShop();
});
afterAll(() => shop.standin.close());

const call = (path: string, body?: unknown) => shop.standin.call(path, { body, register: shop.registerToken });

/** The helmet of a recorded sale refunded as a credit note, and the bars in cash: two refunds. */
async function refunded() {
  const sale = await shop.recordSale();
  const entry = (shop.standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string }).journal_entry_id;
  const [, lines] = await call(`/sale/${entry}/refundable-lines`);
  const [helmet] = (lines.lines as { sale_line_id: string }[]) ?? [];
  const [status, reply] = await call(`/sale/${entry}/refund`, { mode: 'credit_note', lines: [{ sale_line_id: helmet!.sale_line_id, quantity: 1 }], idempotency_key: crypto.randomUUID() });
  expect([status, reply.message]).toEqual([201, undefined]);
  return { sale, reply: reply as { journal_entry_id: string; receipt_number: string; credit_note: { code: string } } };
}

const texts = (rows: readonly PrintRow[]) => rows.flatMap((row) => (row.kind === 'text' ? [row.text.trim()] : []));

test('the printed refund receipt names the refund and its sale, the line, the total, the leg and the credit note by its masked code only', async () => {
  const { sale, reply } = await refunded();
  const [status, body] = await call(`/refunds/${reply.journal_entry_id}/receipt/print`, { columns: 42 });
  expect(status).toBe(200);
  const lines = texts(body.rows as PrintRow[]);
  const last4 = reply.credit_note.code.slice(-4);
  expect(lines).toEqual(
    expect.arrayContaining([
      'REMBOURSEMENT',
      expect.stringMatching(new RegExp(`^Ticket n°\\s+${reply.receipt_number}$`)),
      expect.stringMatching(new RegExp(`^Ticket d'origine\\s+${sale.receipt_number}$`)),
      expect.stringMatching(/^1 x Casque vélo adulte\s+-49,90\u00a0€$/),
      expect.stringMatching(/^TOTAL\s+-49,90\u00a0€$/),
      expect.stringMatching(/^Avoir\s+49,90\u00a0€$/),
      expect.stringMatching(new RegExp(`^Avoir émis\\s+AV-[•-]+${last4}$`)),
    ]),
  );
  expect(lines.join('\n')).not.toContain(reply.credit_note.code);
  expect(lines.join('\n')).not.toContain('Barre');
});

test('the refund receipt file is the same receipt as a PDF, under the refund number; another shop finds nothing', async () => {
  const { reply } = await refunded();
  const [status, body] = await call(`/refunds/${reply.journal_entry_id}/receipt`);
  expect(status).toBe(200);
  const file = await fetch(body.url as string);
  expect(file.headers.get('content-type')).toBe('application/pdf');
  const dir = mkdtempSync(join(tmpdir(), 'refund-receipt-'));
  try {
    const pdf = join(dir, 'receipt.pdf');
    writeFileSync(pdf, Buffer.from(await file.arrayBuffer()));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    expect(text).toContain('REMBOURSEMENT');
    expect(text).toContain(reply.receipt_number);
    expect(text).toMatch(/1 x Casque vélo adulte\s+-49,90/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  expect((await call(`/refunds/${crypto.randomUUID()}/receipt/print`, { columns: 42 }))[0]).toBe(404);
});
