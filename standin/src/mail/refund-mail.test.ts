import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from '../documents/receipts/receipt-shop.ts';

let shop: ReceiptShop;
beforeAll(async () => {
  shop = await startReceiptShop();
});
afterAll(() => shop.standin.close());

const call = (method: string, path: string, body?: unknown, token?: string) => shop.standin.call(path, { method, body, token, register: shop.registerToken });

/** A recorded sale to this customer (or nobody) whose first line is refunded as a credit note. */
async function refunded(customerId?: string) {
  const sale = await shop.recordSale(undefined, customerId);
  const entry = (shop.standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string }).journal_entry_id;
  const [, lines] = await call('GET', `/sale/${entry}/refundable-lines`);
  const [first] = lines.lines as { sale_line_id: string }[];
  const [status, reply] = await call('POST', `/sale/${entry}/refund`, { mode: 'credit_note', lines: [{ sale_line_id: first!.sale_line_id, quantity: 1 }], idempotency_key: crypto.randomUUID() });
  expect([status, reply.message]).toEqual([201, undefined]);
  return reply as { journal_entry_id: string; receipt_number: string; credit_note: { code: string } };
}

const mailOf = (refundId: string) => `/refunds/${refundId}/receipt/email`;
const stored = (sendId: string) =>
  shop.standin.db.prepare('SELECT document_kind, recipient, subject, body_html FROM email_sends WHERE id = ?').get(sendId) as { document_kind: string; recipient: string; subject: string; body_html: string };

describe('the refund receipt e-mail', () => {
  test('goes to the typed address with the refund receipt attached, never naming the credit note in clear; the list reads it back', async () => {
    const refund = await refunded();
    const [status, sent] = await call('POST', mailOf(refund.journal_entry_id), { recipient: 'lea@example.com' });
    expect([status, sent]).toEqual([201, { id: expect.any(String), duplicate: false, recipient: 'lea@example.com' }]);
    const row = stored(sent.id as string);
    expect(row).toMatchObject({ document_kind: 'refund_receipt', recipient: 'lea@example.com' });
    expect(row.subject).toContain(refund.receipt_number);
    expect(row.body_html).toContain(`Ticket ${refund.receipt_number}.pdf`);
    expect(row.body_html).toContain('49,90');
    const everything = JSON.stringify(shop.standin.db.prepare('SELECT * FROM email_sends').all());
    expect(everything).not.toContain(refund.credit_note.code);

    const [, listed] = await call('GET', mailOf(refund.journal_entry_id));
    expect(listed).toEqual([expect.objectContaining({ id: sent.id, status: 'queued', recipient: 'lea@example.com' })]);
  });

  test('a repeat send to the same mailbox points at the one on its way', async () => {
    const refund = await refunded();
    const [, first] = await call('POST', mailOf(refund.journal_entry_id), { recipient: 'lea@example.com' });
    const again = await call('POST', mailOf(refund.journal_entry_id), { recipient: ' LEA@example.com' });
    expect(again).toEqual([200, { id: first.id, duplicate: true, recipient: 'lea@example.com' }]);
    expect(shop.standin.db.prepare("SELECT COUNT(*) AS n FROM email_sends WHERE document_kind = 'refund_receipt' AND document_id = ?").get(refund.journal_entry_id)).toEqual({ n: 1 });
  });

  test('without an address it goes to the refunded sale’s customer, and one without a customer is refused', async () => {
    const [, customer] = await call('POST', '/customers', { customer_type: 'individual', first_name: 'Julie', email: 'julie@example.com', locale: 'fr' });
    const toJulie = await refunded(customer.id as string);
    expect(await call('POST', mailOf(toJulie.journal_entry_id), {})).toEqual([201, expect.objectContaining({ recipient: 'julie@example.com' })]);
    const anonymous = await refunded();
    expect((await call('POST', mailOf(anonymous.journal_entry_id), {}))[1].message).toBe('SALE_HAS_NO_CUSTOMER');
  });

  test('a refund of another shop, a sale id and an unknown id are not found', async () => {
    const refund = await refunded();
    const { db, shop: own } = shop.standin;
    const otherShop = crypto.randomUUID();
    db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', 'EUR', 'fr', 'FR', created_at FROM establishments WHERE id = ?").run(otherShop, own.establishmentId);
    db.prepare("INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, 'owner', '{}')").run(own.ownerId, otherShop);
    const elsewhere = shop.standin.token({ establishmentId: otherShop });
    const sale = await shop.recordSale();
    for (const [id, token] of [[refund.journal_entry_id, elsewhere], [sale.id, undefined], [crypto.randomUUID(), undefined]] as const) {
      for (const method of ['POST', 'GET']) {
        const [status, body] = await call(method, mailOf(id), method === 'POST' ? { recipient: 'lea@example.com' } : undefined, token);
        expect([method, status, body.message]).toEqual([method, 404, 'REFUND_NOT_FOUND']);
      }
    }
  });
});
