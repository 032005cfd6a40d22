import type { ProductRecord } from '@tarvo/caisse-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';

const { findInCatalogue, lookupBarcode } = await import('./scan-codes.ts');
const { adopt } = await import('../../services/session.service.ts');

let standin: RunningStandin;
let catalogue: ProductRecord[];
beforeAll(async () => {
  standin = await startStandin();
  const post = async (path: string, body?: unknown, method = 'POST') =>
    (await (await standin.request(path, { method, token: standin.token(), ...(body === undefined ? {} : { body: JSON.stringify(body) }) })).json()) as ProductRecord;
  await post('/products', { type: 'consumable', name: 'Bidon', price_cents: 900, vat_rate: 20, barcode: '3700000000103', stock_qty: 4 });
  const jersey = await post('/products', { type: 'consumable', name: 'Maillot', price_cents: 4_500, vat_rate: 20, barcode: '3700000000110', stock_qty: 0 });
  await post(`/products/${jersey.id}/variants`, { variants: [{ label: 'M', barcode: '3700000000127', stock_qty: 3 }, { label: 'L', barcode: '3700000000134', stock_qty: 0 }] }, 'PUT');
  // L leaves the sizes: its code is no longer sold.
  const sizes = (await post(`/products/${jersey.id}`, undefined, 'GET')).variants;
  await post(`/products/${jersey.id}/variants`, { variants: sizes.filter((size) => size.label === 'M').map(({ id, label, barcode, stock_qty }) => ({ id, label, barcode, stock_qty })) }, 'PUT');
  const gone = await post('/products', { type: 'consumable', name: 'Ancien bidon', price_cents: 800, vat_rate: 20, barcode: '3700000000141', stock_qty: 0 });
  await post(`/products/${gone.id}/archive`);
  catalogue = (await (await standin.request('/products', { token: standin.token() })).json()) as ProductRecord[];
});
afterAll(() => standin.close());
beforeEach(() => {
  serveFrom(standin.url);
  adopt(standin.token(), 'fr');
});

describe('a barcode found in the catalogue the till holds', () => {
  // Where the catalogue answers, it answers as the service would; where it cannot, the service says the code is unknown.
  it.each([
    ['an article', '3700000000103'],
    ['a size', '3700000000127'],
    ['an article with sizes, by its own code', '3700000000110'],
    ['a size taken out', '3700000000134'],
    ['an archived article', '3700000000141'],
    ['a code nothing carries', '0000000000000'],
  ])('%s: the same answer as the service', async (_, code) => {
    const service = await lookupBarcode(code);
    expect(findInCatalogue(catalogue, code) ?? { kind: 'unknown', code }).toEqual(service);
  });

  it('answers from the catalogue without asking, and asks where the catalogue lacks the code', async () => {
    const bottle = catalogue.find((article) => article.barcode === '3700000000103')!;
    const withoutBottle = catalogue.filter((article) => article !== bottle);
    serveFrom('http://127.0.0.1:9');
    expect(await lookupBarcode('3700000000103', catalogue)).toEqual({ kind: 'found', product: bottle, variant: null });
    expect(await lookupBarcode('3700000000103', withoutBottle)).toEqual({ kind: 'failed', code: '3700000000103' });
    serveFrom(standin.url);
    expect(await lookupBarcode('3700000000103', withoutBottle)).toEqual({ kind: 'found', product: bottle, variant: null });
  });

  it('leaves a code two articles carry to the service', () => {
    const bottle = catalogue.find((article) => article.barcode === '3700000000103')!;
    expect(findInCatalogue([bottle, { ...bottle, id: 'twin' }], '3700000000103')).toBeNull();
  });
});
