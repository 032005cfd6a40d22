import { randomUUID } from 'node:crypto';
import { renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { startReceiptShop, type ReceiptShop } from '../../standin/src/documents/receipts/receipt-shop.ts';
import { queryWrapper } from '../testing/query-client.ts';

const { useSignedDocuments, PENDING_REREAD_MS } = await import('./use-signed-documents.ts');
const { adopt } = await import('../services/session.service.ts');

// The signed copy reads as being prepared for its first list read, as a service rendering it after the fact.
let shop: ReceiptShop;
beforeAll(async () => {
  shop = await startReceiptShop({ settings: { documentNotReadyRequests: 1 } });
  serveFrom(shop.standin.url);
  adopt(shop.standin.token(), 'fr');
});
afterAll(() => shop.standin.close());

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==';

async function signedSale(): Promise<string> {
  const { standin } = shop;
  const call = (path: string, method: string, body: unknown) => standin.request(path, { method, token: standin.token(), body: JSON.stringify(body) });
  await call('/establishments/me/customer-signature', 'PUT', { customer_signature_enabled: true });
  const sale = await shop.recordSale();
  const preview = (await (await standin.request(`/signatures/preview?kind=bike_handover&subject_id=${sale.id}`, { token: standin.token() })).json()) as { snapshot_hash: string };
  const recorded = await call('/signatures', 'POST', {
    id: randomUUID(),
    kind: 'bike_handover',
    subject_id: sale.id,
    snapshot_hash: preview.snapshot_hash,
    outcome: 'signed',
    method: 'drawn',
    channel: 'till_screen',
    signer_name: 'Julie Bernard',
    png_base64: PNG,
  });
  expect(recorded.status).toBe(201);
  return sale.id;
}

test('a copy being prepared is read again every 3 s, and no more once it is ready', { timeout: 60_000 }, async () => {
  const saleId = await signedSale();
  const reads = vi.spyOn(globalThis, 'fetch');
  const listReads = () => reads.mock.calls.filter(([url]) => String(url).includes('/signatures?')).length;
  const wrapper = queryWrapper();
  const subjects = [{ kind: 'bike_handover' as const, subjectId: saleId }];
  const view = renderHook(() => useSignedDocuments(subjects), { wrapper });

  await waitFor(() => expect(view.result.current.rows[0]?.pdf_status).toBe('pending'));
  await waitFor(() => expect(view.result.current.rows[0]?.pdf_status).toBe('ready'), { timeout: PENDING_REREAD_MS * 5 });
  const once = listReads();
  expect(once).toBe(2);
  await new Promise((resolve) => setTimeout(resolve, PENDING_REREAD_MS * 1.5));
  expect(listReads()).toBe(once);
  view.unmount();
  reads.mockRestore();
});
