import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, fireEvent, waitFor } from '@testing-library/react';
import { afterAll, expect, test } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { serveFrom } from '../../testing/service-address.ts';
import { startReceiptShop } from '../../../standin/src/documents/receipts/receipt-shop.ts';

// The refund receipt's e-mail button against a real stand-in on loopback.
const shop = await startReceiptShop();
const { standin } = shop;
serveFrom(standin.url);
const token = standin.token();
sessionStorage.setItem('jwt', token);

await import('../../i18n');
const { RefundReceiptCopy } = await import('./RefundReceiptCopy');
const { adopt } = await import('../../services/session.service.ts');
afterAll(() => standin.close());

async function call(path: string, body: unknown) {
  const reply = await standin.request(path, { method: 'POST', token, headers: { 'X-Register': shop.registerToken }, body: JSON.stringify(body) });
  return (await reply.json()) as Record<string, unknown>;
}

/** A refund of a sale to a customer with an address: the button sends without asking for one. */
async function refundToJulie() {
  const customer = await call('/customers', { customer_type: 'individual', first_name: 'Julie', email: 'julie@example.com', locale: 'fr' });
  const sale = await shop.recordSale(token, customer.id as string);
  const entry = (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string }).journal_entry_id;
  const reply = await standin.request(`/sale/${entry}/refundable-lines`, { token, headers: { 'X-Register': shop.registerToken } });
  const [line] = ((await reply.json()) as { lines: { sale_line_id: string }[] }).lines;
  return (await call(`/sale/${entry}/refund`, { mode: 'credit_note', lines: [{ sale_line_id: line!.sale_line_id, quantity: 1 }], idempotency_key: crypto.randomUUID() })) as { journal_entry_id: string; receipt_number: string };
}

test('the refund receipt’s e-mail button sends to the customer and reads the send back while it is on its way', async () => {
  adopt(token, 'fr');
  const refund = await refundToJulie();
  render(
    <QueryClientProvider client={testQueryClient()}>
      <RefundReceiptCopy refundId={refund.journal_entry_id} receiptNumber={refund.receipt_number} />
    </QueryClientProvider>,
  );
  fireEvent.click(await screen.findByTestId('refund-entry-email'));
  // The stand-in's outbox holds the send queued for a moment before it goes.
  await waitFor(() => expect(standin.db.prepare("SELECT recipient, status FROM email_sends WHERE document_kind = 'refund_receipt' AND document_id = ?").all(refund.journal_entry_id)).toEqual([{ recipient: 'julie@example.com', status: 'queued' }]));
  await waitFor(() => expect(screen.getByTestId('refund-entry-email').textContent).toBe('Envoi en cours…'));
});
