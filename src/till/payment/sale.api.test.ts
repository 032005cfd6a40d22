import { expect, test } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { serveStandinForFile } from '../../testing/standin-for-file.ts';

// The sale calls after a recording, against a real stand-in on loopback.
const standin = await serveStandinForFile();
const till = standin.addRegister('Comptoir');
sessionStorage.setItem('jwt', standin.token());
const { adopt } = await import('../../services/session.service.ts');
adopt(standin.token(), 'fr');
const { attachSaleCustomer, customerReservations, customerSales, fetchSale, saveSaleNote } = await import('./sale.api.ts');

async function json(path: string, body: unknown, headers: Record<string, string> = {}) {
  const reply = await standin.request(path, { method: 'POST', token: standin.token(), headers, body: JSON.stringify(body) });
  expect(reply.status).toBeLessThan(300);
  return (await reply.json()) as Record<string, unknown> & { id: string };
}

await json('/sessions/open', { opening_float_cents: 0 }, { 'X-Register': till.token });
const article = await json('/products', { type: 'consumable', name: 'Gourde', price_cents: 1200, vat_rate: 20 });
const sale = await json(
  '/sales',
  { lines: [{ product_id: article.id, product_name: 'Gourde', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'card', amount_cents: 1200 }], idempotency_key: crypto.randomUUID() },
  { 'X-Register': till.token },
);
const customer = await json('/customers', { first_name: 'Léa', last_name: 'Guidon' });

test('a customer and a note reach the recorded sale, which reads back with them', async () => {
  await expect(attachSaleCustomer(sale.id, 'nobody')).rejects.toThrow(/^CUSTOMER_NOT_FOUND$/);
  expect(await attachSaleCustomer(sale.id, customer.id)).toMatchObject({ customer_id: customer.id });
  expect(await saveSaleNote(sale.id, 'À livrer', true)).toMatchObject({ note: 'À livrer', note_is_public: true });
  expect(await fetchSale(sale.id)).toMatchObject({ id: sale.id, customer_id: customer.id, note: 'À livrer', total_ttc_cents: 1200, payments: [{ method: 'card', amount_cents: 1200 }] });
});

test('a refusal without a code of its own reads as the general link failure', async () => {
  standin.db.prepare("UPDATE establishments SET operating_status = 'locked' WHERE id = ?").run(standin.shop.establishmentId);
  try {
    await expect(attachSaleCustomer(sale.id, customer.id)).rejects.toThrow(/^ESTABLISHMENT_INACTIVE$/);
  } finally {
    standin.db.prepare("UPDATE establishments SET operating_status = 'active' WHERE id = ?").run(standin.shop.establishmentId);
  }
  serveFrom('http://127.0.0.1:1');
  try {
    await expect(attachSaleCustomer(sale.id, customer.id)).rejects.toThrow(/^SALE_CUSTOMER_LINK_FAILED$/);
  } finally {
    serveFrom(standin.url);
  }
});

test('a customer’s purchases come by pages of 15; a failure, such as the bookings the service cannot reach, is an empty page', async () => {
  await attachSaleCustomer(sale.id, customer.id);
  expect(await customerSales(customer.id)).toMatchObject({ rows: [{ id: sale.id, receipt_number: sale.receipt_number }], total: 1, page: 1, page_size: 15 });
  expect(await customerReservations(customer.id, { page: 2 })).toEqual({ rows: [], total: 0, page: 2, page_size: 15 });
  expect(await customerSales('nobody')).toEqual({ rows: [], total: 0, page: 1, page_size: 15 });
});
