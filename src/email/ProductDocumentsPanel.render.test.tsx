import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', `h.${btoa(JSON.stringify({ sub: 'seller', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`);

await import('../i18n');
const { ProductDocumentsPanel } = await import('./ProductDocumentsPanel');
const { currentToasts, dismissToast } = await import('../components/toast/toast-store.ts');

const documents = [
  { id: 'd1', product_id: 'p-bike', kind: 'declaration_ce', source: 'link', file_name: null, size_bytes: null, url: 'https://maker.example/ce', label: 'Conformité', created_at: '2026-12-01T00:00:00Z' },
  { id: 'd2', product_id: 'p-helmet', kind: 'notice', source: 'file', file_name: 'casque.pdf', size_bytes: 10, url: null, label: null, created_at: '2026-12-01T00:00:00Z' },
];
let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => {
  if (request.path === 'GET /users/me') return { status: 200, body: { id: 'seller', role: 'seller', permissions: { can_view_catalogue: true, can_email_documents: true }, locale: 'fr' } };
  return plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } };
});
beforeEach(() => {
  plans = { 'GET /product-documents': { status: 200, body: documents } };
  for (const toast of currentToasts()) dismissToast(toast.id);
});

function renderPanel(place: 'success' | 'drawer', articles = [{ product_id: 'p-helmet', name: 'Casque' }, { product_id: 'p-bike', name: 'Vélo urbain' }]) {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <ProductDocumentsPanel saleId="sale-3" articles={articles} customerEmail="ana@exemple.fr" place={place} />
    </QueryClientProvider>,
  );
}

test('the documents follow the sale’s order with their kind, site and article; a document that will not open says so', async () => {
  renderPanel('success');
  await waitFor(() => expect(screen.getAllByTestId('product-document-row')).toHaveLength(2));
  expect(screen.getAllByTestId('product-document-row').map((row) => row.textContent)).toEqual([
    'casque.pdfNotice · Casque',
    'ConformitéDéclaration CE · maker.example · Vélo urbain',
  ]);
  expect(service.arrived.find((request) => request.path === 'GET /product-documents')).toBeTruthy();
  expect(screen.getByText('Les fichiers partent sous forme de liens valables 30 jours.')).toBeTruthy();

  fireEvent.click(screen.getAllByTestId('product-document-row')[0]!);
  await waitFor(() => expect(currentToasts().map((toast) => toast.message)).toEqual(['Impossible d\'ouvrir ce document. Réessayez.']));
});

test('in the sale drawer a known address is one action, whose state reads under it', async () => {
  plans['POST /sales/sale-3/product-documents/email'] = { status: 422, body: { message: 'SALE_HAS_NO_PRODUCT_DOCUMENTS' } };
  renderPanel('drawer');
  fireEvent.click(await screen.findByTestId('product-documents-email'));
  expect(await screen.findByText('Les articles de cette vente n\'ont plus de document à envoyer.', { selector: 'span' })).toBeTruthy();
});

test('a sale whose articles hold no document shows no panel', async () => {
  plans['GET /product-documents'] = { status: 200, body: [] };
  renderPanel('success', [{ product_id: 'p-chain', name: 'Chaîne' }]);
  await waitFor(() => expect(service.arrived.some((request) => request.path === 'GET /product-documents')).toBe(true));
  expect(screen.queryByTestId('product-documents-panel')).toBeNull();
});
