import type { ProductDocumentRecord } from '@tarvo/caisse-core';
import { expect, it } from 'vitest';
import { orderedDocuments, productIdsParameter, siteOf } from './ProductDocumentsPanel';

const document = (id: string, product_id: string, extra: Partial<ProductDocumentRecord> = {}): ProductDocumentRecord => ({
  id, product_id, kind: 'notice', source: 'file', file_name: `${id}.pdf`, size_bytes: 10, url: null, label: null, created_at: '2026-12-01T00:00:00Z', ...extra,
});
const articles = [
  { product_id: 'p-b', name: 'Casque' },
  { product_id: 'p-a', name: 'Vélo' },
  { product_id: 'p-b', name: 'Casque' },
];

it('asks once per article, sorted, and lists documents in the order of their article on the sale', () => {
  expect(productIdsParameter(articles)).toBe('p-a,p-b');
  const listed = orderedDocuments([document('d1', 'p-a'), document('d2', 'p-z'), document('d3', 'p-b')], articles);
  expect(listed.map((entry) => entry.id)).toEqual(['d3', 'd1']);
});

it.each([
  [document('d1', 'p-a'), 'd1.pdf', null],
  [document('d2', 'p-a', { source: 'link', url: 'https://maker.example/manual?id=3' }), 'Manuel', 'maker.example'],
  [document('d3', 'p-a', { source: 'link', url: 'https://maker.example/' }), 'maker.example', null],
  [document('d4', 'p-a', { source: 'link', url: 'not an address' }), 'x', null],
])('the site of %j named %j is %j', (entry, name, site) => {
  expect(siteOf(entry, name)).toBe(site);
});
