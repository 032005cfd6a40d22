import { afterAll, beforeAll, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from './receipt-shop.ts';

let shop: ReceiptShop;
beforeAll(async () => {
  shop = await startReceiptShop({ settings: { documentNotReadyRequests: 2 } });
});
afterAll(() => shop.standin.close());

async function ask(path: string, body?: unknown): Promise<[number, string | undefined]> {
  const response = await shop.standin.request(path, { method: body ? 'POST' : 'GET', token: shop.standin.token(), body: body ? JSON.stringify(body) : undefined });
  if (response.status >= 400) return [response.status, ((await response.json()) as { message: string }).message];
  await response.arrayBuffer();
  return [response.status, undefined];
}

const NOT_READY = 'DOCUMENT_PDF_NOT_READY';

test('a document reads as not ready for its first requests, whichever form they ask it in, then as ready', async () => {
  const sale = await shop.recordSale();
  const print = `/sales/${sale.id}/receipt/print`;
  const file = `/sales/receipt/${sale.receipt_number}`;
  expect(await ask(print, { columns: 48 })).toEqual([409, NOT_READY]);
  // The receipt file of a document still being produced is not there yet.
  expect(await ask(file)).toEqual([404, NOT_READY]);
  expect(await ask(print, { columns: 48 })).toEqual([200, undefined]);
  expect(await ask(file)).toEqual([200, undefined]);

  const giftPrint = `/sales/${sale.id}/gift-receipt/print`;
  const giftFile = `/sales/${sale.id}/gift-receipt/pdf`;
  expect(await ask(giftFile)).toEqual([409, NOT_READY]);
  expect(await ask(giftFile)).toEqual([409, NOT_READY]);
  expect(await ask(giftPrint, { columns: 32 })).toEqual([200, undefined]);
  expect(await ask(giftFile)).toEqual([200, undefined]);
});

test('each sale\'s documents count their own requests; a bad request or a missing sale is answered as such', async () => {
  const first = await shop.recordSale();
  const second = await shop.recordSale();
  expect(await ask(`/sales/${first.id}/receipt/print`, { columns: 40 })).toEqual([400, 'COLUMNS_INVALID: columns']);
  expect(await ask('/sales/receipt/T-999999')).toEqual([404, 'RECEIPT_NOT_FOUND']);
  expect(await ask(`/sales/${first.id}/receipt/print`, { columns: 48 })).toEqual([409, NOT_READY]);
  expect(await ask(`/sales/${second.id}/receipt/print`, { columns: 48 })).toEqual([409, NOT_READY]);
  expect(await ask(`/sales/${first.id}/receipt/print`, { columns: 48 })).toEqual([409, NOT_READY]);
  expect(await ask(`/sales/${first.id}/receipt/print`, { columns: 48 })).toEqual([200, undefined]);
});

test('the setting is off by default', async () => {
  const plain = await startReceiptShop();
  try {
    const sale = await plain.recordSale();
    const response = await plain.standin.request(`/sales/${sale.id}/receipt/print`, { method: 'POST', token: plain.standin.token(), body: JSON.stringify({ columns: 48 }) });
    expect(response.status).toBe(200);
  } finally {
    await plain.standin.close();
  }
});
