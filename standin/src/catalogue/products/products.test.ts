import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ProductRecord } from '@tarvo/caisse-core';
import { startStandin, type RunningStandin } from '../../testing/fixture.ts';
import { editBehindTheService } from '../../testing/sealed-rows.ts';

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
const PDF = Buffer.from('%PDF-1.4\n%\u00e2\u00e3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n', 'latin1');

describe('product routes', () => {
  let standin: RunningStandin;
  let token: string;
  beforeEach(async () => {
    standin = await startStandin();
    token = standin.token();
  });
  afterEach(() => standin.close());

  async function call(method: string, path: string, body?: unknown) {
    const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
    const text = await response.text();
    return { status: response.status, body: text ? JSON.parse(text) : null };
  }
  const create = async (body: Record<string, unknown>) => {
    const reply = await call('POST', '/products', { type: 'consumable', name: 'Chambre à air', price_cents: 590, vat_rate: 20, ...body });
    expect(reply.status, JSON.stringify(reply.body)).toBe(201);
    return reply.body as ProductRecord;
  };
  const movements = (productId: string) =>
    standin.db.prepare('SELECT variant_id, quantity_delta, reason, opened_tracking FROM stock_movements WHERE product_id = ?').all(productId);

  function form(fields: Record<string, string>, file?: { name: string; type: string; data: Buffer }) {
    const data = new FormData();
    for (const [name, value] of Object.entries(fields)) data.set(name, value);
    if (file) data.set('file', new Blob([new Uint8Array(file.data)], { type: file.type }), file.name);
    return data;
  }
  async function upload(path: string, data: FormData) {
    const response = await fetch(`${standin.url}${path}`, { method: 'POST', body: data, headers: { Authorization: `Bearer ${token}` } });
    return { status: response.status, body: (await response.json()) as Record<string, unknown> };
  }

  it('opens the starting stock through the ledger, and counts nothing for a service', async () => {
    const stocked = await create({ stock_qty: 4, barcode: '3700000000011', reference: ' CH-700 ' });
    expect(stocked).toMatchObject({ stock_qty: 4, reference: 'CH-700', variants: [], is_favorite: false, archived_at: null, for_sale: true });
    expect(movements(stocked.id)).toEqual([{ variant_id: null, quantity_delta: 4, reason: 'manual_correction', opened_tracking: 1 }]);

    const zero = await create({ name: 'Patin', stock_qty: 0 });
    expect(zero.stock_qty).toBe(0);
    expect(movements(zero.id)).toEqual([]);

    const service = await create({ type: 'service', name: 'Réglage', stock_qty: 3, labour_minutes: 30 });
    expect(service).toMatchObject({ stock_qty: null, labour_minutes: 30 });

    const listed = (await call('GET', '/products')).body as ProductRecord[];
    expect(listed.map((product) => product.name)).toEqual(['Chambre à air', 'Patin', 'Réglage']);
  });

  it.each([
    ['a field fault', { name: '' }, 400, 'NAME_REQUIRED'],
    ['a rule between fields', { labour_minutes: 20 }, 400, 'LABOUR_MINUTES_REQUIRES_SERVICE'],
    ['the margin scheme untracked', { vat_scheme: 'margin' }, 409, 'MARGIN_SCHEME_REQUIRES_TRACKING'],
    ['supplier links', { suppliers: [{ supplier_id: 's1' }] }, 409, 'SUPPLIERS_UNAVAILABLE'],
    ['rental', { for_rental: true }, 409, 'RENTAL_REQUIRES_PLATFORM_LINK'],
    ['tracked units', { tracks_units: true, initial_units: [{ for_sale: true, in_fleet: false }] }, 409, 'TRACKED_UNITS_UNAVAILABLE'],
  ])('refuses %s', async (_, fields, status, code) => {
    const reply = await call('POST', '/products', { type: 'consumable', name: 'Selle', price_cents: 100, vat_rate: 20, ...fields });
    expect(reply).toMatchObject({ status, body: { message: expect.stringMatching(new RegExp(`^${code}`)) } });
  });

  it('keeps barcodes and references unique in the shop, naming what holds them', async () => {
    const first = await create({ barcode: '3700000000011', reference: 'CH-700' });
    await call('PUT', `/products/${first.id}/variants`, { variants: [{ label: 'M', barcode: '3700000000028' }] });
    expect((await call('POST', '/products', { type: 'consumable', name: 'B', vat_rate: 20, barcode: '3700000000011' })).body.message).toBe('BARCODE_ALREADY_USED: 3700000000011');
    expect((await call('POST', '/products', { type: 'consumable', name: 'B', vat_rate: 20, barcode: '3700000000028' })).body.message).toBe('BARCODE_ALREADY_USED: 3700000000028');
    expect((await call('POST', '/products', { type: 'consumable', name: 'B', vat_rate: 20, reference: 'CH-700' })).body.message).toBe('REFERENCE_ALREADY_USED: Chambre à air');
    // The article may keep its own codes on a change.
    expect((await call('PUT', `/products/${first.id}`, { barcode: '3700000000011', reference: 'CH-700', name: 'Chambre 700' })).status).toBe(200);
  });

  it('changes an article without ever writing its stock, judging rules on the result', async () => {
    const article = await create({ stock_qty: 5 });
    expect((await call('PUT', `/products/${article.id}`, { stock_qty: 9 })).body.message).toBe('STOCK_CHANGES_THROUGH_MOVEMENTS');
    expect((await call('PUT', `/products/${article.id}`, { vat_rate: null })).body.message).toBe('VAT_RATE_REQUIRED: vat_rate');
    const changed = await call('PUT', `/products/${article.id}`, { type: 'service', price_cents: 650, brand: 'Ardent', stock_qty: 5 });
    expect(changed.body).toMatchObject({ type: 'consumable', price_cents: 650, brand: 'Ardent', stock_qty: 5 });
  });

  it('replaces variants as a set: new stock through the ledger, saved stock untouched, archived kept and restorable', async () => {
    const article = await create({ variant_dimension: 'Taille' });
    const sized = (await call('PUT', `/products/${article.id}/variants`, { variants: [{ label: 'M', stock_qty: 2 }, { label: 'L', stock_qty: 0 }, { label: 'XL' }] })).body as ProductRecord;
    const [m, l, xl] = sized.variants;
    expect(sized.variants.map((variant) => [variant.label, variant.stock_qty])).toEqual([['M', 2], ['L', 0], ['XL', null]]);
    expect(movements(article.id)).toEqual([{ variant_id: m!.id, quantity_delta: 2, reason: 'manual_correction', opened_tracking: 1 }]);

    const refused = await call('PUT', `/products/${article.id}/variants`, { variants: [{ id: l!.id, label: 'L' }] });
    expect(refused).toMatchObject({ status: 409, body: { message: 'VARIANT_HAS_STOCK: M' } });

    const trimmed = (await call('PUT', `/products/${article.id}/variants`, { variants: [{ id: m!.id, label: 'M', stock_qty: 40 }, { label: 'S' }] })).body as ProductRecord;
    expect(trimmed.variants.map((variant) => [variant.label, variant.stock_qty])).toEqual([['M', 2], ['S', null]]);
    expect(trimmed.archived_variants.map((variant) => variant.label)).toEqual(['L', 'XL']);

    const restored = (await call('PUT', `/products/${article.id}/variants`, { variants: [{ id: m!.id, label: 'M' }, { id: xl!.id, label: 'XL' }] })).body as ProductRecord;
    expect(restored.variants.map((variant) => variant.label)).toEqual(['M', 'XL']);
    expect((await call('PUT', `/products/${article.id}/variants`, { variants: [{ label: 'M' }, { label: 'm' }] })).body.message).toMatch(/^VARIANT_LABEL_ALREADY_USED/);
  });

  it('checks pack options against the shop and a fixed price against its floor', async () => {
    const helmet = await create({ name: 'Casque', price_cents: 4000, eco_part_ttc_cents: 50 });
    const lock = await create({ name: 'Antivol', price_cents: 2000, eco_part_ttc_cents: 50 });
    const pack = (price: number | undefined, options: unknown[]) => call('POST', '/products', { type: 'pack', name: 'Kit', ...(price === undefined ? {} : { price_cents: price }), pack: { pricing_mode: 'fixed', slots: [{ name: 'Protection', quantity: 1, options }] } });
    expect((await pack(100, [{ product_id: 'missing' }])).body.message).toBe('PACK_OPTION_NOT_FOUND: missing');
    expect((await pack(30, [{ product_id: helmet.id }])).body.message).toBe(`PACK_PRICE_BELOW_ECO_PART: ${helmet.id}`);
    expect((await pack(500, [{ product_id: helmet.id, extra_cents: 0 }, { product_id: lock.id, extra_cents: -480 }])).body.message).toBe(`PACK_FIXED_PRICE_TOO_LOW: ${lock.id}`);
    const made = await pack(5000, [{ product_id: helmet.id, extra_cents: 0 }, { product_id: lock.id, extra_cents: -500 }]);
    expect(made.status).toBe(201);
    await call('POST', `/products/${lock.id}/archive`);
    expect((await pack(5000, [{ product_id: lock.id }])).body.message).toBe(`PACK_OPTION_NOT_SELLABLE: ${lock.id}`);
    expect((await call('DELETE', `/products/${helmet.id}`)).body.message).toBe('PRODUCT_IN_PACK');
    expect((await call('PUT', `/products/${made.body.id}/variants`, { variants: [{ label: 'M' }] })).body.message).toBe('PACK_HAS_NO_VARIANTS');
  });

  it('archives only an article without stock, deletes only one without history, and caps favourites at 12', async () => {
    const stocked = await create({ stock_qty: 1 });
    expect((await call('POST', `/products/${stocked.id}/archive`)).body.message).toBe('PRODUCT_HAS_STOCK');
    expect((await call('DELETE', `/products/${stocked.id}`)).body.message).toBe('PRODUCT_HAS_HISTORY');
    const bare = await create({ name: 'Sans stock' });
    expect((await call('POST', `/products/${bare.id}/archive`)).body.archived_at).not.toBeNull();
    expect((await call('GET', '/products')).body.map((product: ProductRecord) => product.id)).toEqual([stocked.id]);
    expect((await call('POST', `/products/${bare.id}/unarchive`)).body.archived_at).toBeNull();
    expect((await call('DELETE', `/products/${bare.id}`)).status).toBe(204);
    expect((await call('GET', `/products/${bare.id}`)).status).toBe(404);

    const many = await Promise.all(Array.from({ length: 13 }, (_, index) => create({ name: `Fav ${index}` })));
    for (const product of many.slice(0, 12)) expect((await call('POST', `/products/${product.id}/favorite`)).body.is_favorite).toBe(true);
    expect((await call('POST', `/products/${many[0]!.id}/favorite`)).status).toBe(200);
    expect((await call('POST', `/products/${many[12]!.id}/favorite`)).body).toEqual({ message: 'FAVORITE_LIMIT_REACHED: 12', limit: 12 });
    await call('DELETE', `/products/${many[0]!.id}/favorite`);
    expect((await call('POST', `/products/${many[12]!.id}/favorite`)).body.is_favorite).toBe(true);
  });

  it('refuses batch rows one by one and keeps the others', async () => {
    const existing = await create({ barcode: '3700000000011' });
    const archived = await create({ name: 'Ancien' });
    await call('POST', `/products/${archived.id}/archive`);
    const reply = await call('POST', '/products/batch', {
      products: [
        { type: 'consumable', name: 'Pneu', vat_rate: 20, stock_qty: 3, needs_completion: true },
        { type: 'consumable', name: '', vat_rate: 20 },
        { type: 'consumable', name: 'Doublon', vat_rate: 20, barcode: '3700000000011' },
      ],
      updates: [
        { id: existing.id, changes: { price_cents: 999 } },
        { id: archived.id, changes: {}, reactivate: true, stock_qty: 6 },
        { id: 'missing', changes: {} },
        { id: existing.id, changes: {}, stock_qty: 1 },
      ],
    });
    expect(reply.status).toBe(200);
    expect(reply.body.created.map((product: ProductRecord) => [product.name, product.stock_qty, product.needs_completion])).toEqual([['Pneu', 3, true]]);
    expect(reply.body.rejected).toEqual([{ index: 1, code: 'NAME_REQUIRED' }, { index: 2, code: 'BARCODE_ALREADY_USED' }]);
    expect(reply.body.updated.map((product: ProductRecord) => [product.name, product.price_cents, product.stock_qty, product.archived_at])).toEqual([
      ['Chambre à air', 999, null, null],
      ['Ancien', 590, 6, null],
    ]);
    expect(reply.body.rejected_updates).toEqual([{ index: 2, code: 'PRODUCT_NOT_FOUND' }, { index: 3, code: 'STOCK_REQUIRES_REACTIVATE' }]);
  });

  it('creates a quick article with its sizes and the "to complete" mark', async () => {
    const reply = await call('POST', '/products/to-complete', { name: ' Maillot club ', price_cents: 4500, vat_rate: 20, sizes: ['S', 'M'] });
    expect(reply.body).toMatchObject({ name: 'Maillot club', needs_completion: true, stock_qty: null, variants: [{ label: 'S' }, { label: 'M' }] });
    const cleared = await call('PUT', `/products/${reply.body.id}`, { needs_completion: false });
    expect(cleared.body.needs_completion).toBe(false);
    expect((await call('POST', '/products/to-complete', { name: 'X', price_cents: 1, vat_rate: 20, sizes: ['S', 's'] })).body.message).toMatch(/^VARIANT_LABEL_ALREADY_USED/);
  });

  it('finds an article or one of its sizes by a barcode, whatever signs the code holds', async () => {
    const own = await create({ barcode: 'AB/12?3' });
    const sized = await create({ name: 'Gant' });
    const variants = (await call('PUT', `/products/${sized.id}/variants`, { variants: [{ label: 'M', barcode: '3700000000035' }] })).body.variants;
    expect((await call('GET', `/products/barcode/${encodeURIComponent('AB/12?3')}`)).body).toMatchObject({ id: own.id, matched_variant_id: null });
    expect((await call('GET', '/products/barcode/3700000000035')).body).toMatchObject({ id: sized.id, matched_variant_id: variants[0].id });
    expect((await call('GET', '/products/barcode/0000')).status).toBe(404);
  });

  it('stores a photo judged by its content and serves it where the record points', async () => {
    const article = await create({});
    const stored = await upload(`/products/${article.id}/image`, form({ background: '#F0F0F0' }, { name: 'photo.png', type: 'image/png', data: PNG }));
    expect(stored.status).toBe(200);
    expect(stored.body.image_background).toBe('#F0F0F0');
    const served = await fetch(`${standin.url}${stored.body.image_url as string}`);
    expect(served.headers.get('content-type')).toBe('image/png');
    expect(Buffer.from(await served.arrayBuffer()).equals(PNG)).toBe(true);

    const cutout = await upload(`/products/${article.id}/image`, form({ isCutout: 'true', background: '#FFFFFF' }, { name: 'c.png', type: 'image/png', data: PNG }));
    expect(cutout.body.image_background).toBeNull();
    expect((await fetch(`${standin.url}${stored.body.image_url as string}`)).status).toBe(404);

    expect((await upload(`/products/${article.id}/image`, form({}, { name: 'x.png', type: 'image/png', data: Buffer.from('<svg/>') }))).body.message).toBe('FILE_NOT_IMAGE');
    expect((await upload(`/products/${article.id}/image`, form({ background: 'red' }, { name: 'p.png', type: 'image/png', data: PNG }))).body.message).toBe('INVALID_IMAGE_BACKGROUND');
    expect((await upload(`/products/${article.id}/image`, form({}, { name: 'big.png', type: 'image/png', data: Buffer.concat([PNG, Buffer.alloc(5_242_880)]) }))).status).toBe(413);
    expect((await fetch(`${standin.url}/product-images/..%2Fstandin.sqlite`)).status).toBe(404);
    expect((await call('DELETE', `/products/${article.id}/image`)).body.image_url).toBeNull();
  });

  it.each([
    ['ftp://images.example/a.jpg', 'INVALID_IMAGE_URL'],
    ['http://127.0.0.1:3333/x.png', 'IMAGE_URL_NOT_PUBLIC'],
    ['http://[::1]/x.png', 'IMAGE_URL_NOT_PUBLIC'],
    ['https://192.168.1.20/x.png', 'IMAGE_URL_NOT_PUBLIC'],
    ['http://localhost/x.png', 'IMAGE_URL_NOT_PUBLIC'],
    ['https://images.example/a.jpg', 'IMAGE_DOWNLOAD_UNAVAILABLE'],
  ])('takes no photo from %s (%s)', async (url, code) => {
    const article = await create({});
    expect((await call('POST', `/products/${article.id}/image/from-url`, { url })).body.message).toBe(code);
  });

  it('attaches PDF documents and links up to ten an article', async () => {
    const article = await create({});
    const pdf = await upload('/product-documents', form({ product_id: article.id, kind: 'notice' }, { name: 'notice.pdf', type: 'application/pdf', data: PDF }));
    expect(pdf).toMatchObject({ status: 201, body: { kind: 'notice', source: 'file', file_name: 'notice.pdf', size_bytes: PDF.length } });
    expect((await upload('/product-documents', form({ product_id: article.id, kind: 'notice' }, { name: 'n.pdf', type: 'application/pdf', data: PNG }))).body.message).toBe('FILE_NOT_PDF');
    expect((await upload('/product-documents', form({ product_id: article.id, kind: 'manual' }, { name: 'n.pdf', type: 'application/pdf', data: PDF }))).body.message).toBe('INVALID_PRODUCT_DOCUMENT_KIND');
    expect((await call('POST', '/product-documents/link', { product_id: article.id, kind: 'other', url: 'https://u:p@maker.example/x' })).body.message).toMatch(/^INVALID_PRODUCT_DOCUMENT_URL/);

    const { url } = (await call('GET', `/product-documents/${pdf.body.id as string}/url`)).body;
    const file = await fetch(url as string);
    expect(file.headers.get('content-type')).toBe('application/pdf');
    expect(file.headers.get('content-disposition')).toBe("inline; filename*=UTF-8''notice.pdf");
    for (let index = 1; index < 10; index++) {
      expect((await call('POST', '/product-documents/link', { product_id: article.id, kind: 'other', url: `https://maker.example/${index}` })).status).toBe(201);
    }
    expect((await call('POST', '/product-documents/link', { product_id: article.id, kind: 'other', url: 'https://maker.example/11' })).body.message).toBe('PRODUCT_DOCUMENT_LIMIT: 10');
    expect((await call('GET', `/product-documents?product_ids=${article.id}`)).body).toHaveLength(10);
    expect((await call('DELETE', `/product-documents/${pdf.body.id as string}`)).status).toBe(204);
    expect((await fetch(url as string)).status).toBe(404);
    expect((await call('DELETE', `/product-documents/${pdf.body.id as string}`)).body.message).toBe('DOCUMENT_NOT_FOUND');
  });

  it('keeps articles to their shop and their writers to the catalogue right', async () => {
    const article = await create({});
    const viewer = standin.token({ sub: standin.addUser('operator', { can_view_catalogue: true }) });
    expect((await standin.request(`/products/${article.id}`, { token: viewer })).status).toBe(200);
    const refused = await standin.request(`/products/${article.id}`, { method: 'PUT', token: viewer, body: JSON.stringify({ name: 'X' }) });
    expect(refused.status).toBe(403);
    expect((await call('GET', '/products/enrichment/ean/3700000000011')).body.message).toBe('BARCODE_DATABASE_UNAVAILABLE');
  });

  it('shows purchase prices only to readers with the right to see them', async () => {
    const article = await create({ purchase_price_cents: 310, barcode: '3700000000028' });
    const priceSeen = async (flags: Record<string, boolean>) => {
      const reader = standin.token({ sub: standin.addUser('operator', { can_view_catalogue: true, ...flags }) });
      const read = async (path: string) => (await (await standin.request(path, { token: reader })).json()) as ProductRecord | ProductRecord[];
      const one = (await read(`/products/${article.id}`)) as ProductRecord;
      const list = (await read('/products')) as ProductRecord[];
      const scanned = (await read('/products/barcode/3700000000028')) as ProductRecord;
      return [one.purchase_price_cents, list[0]!.purchase_price_cents, scanned.purchase_price_cents];
    };
    expect(await priceSeen({})).toEqual([null, null, null]);
    expect(await priceSeen({ can_view_purchase_prices: true })).toEqual([310, 310, 310]);
    expect(article.purchase_price_cents).toBe(310);
  });
});

describe('sales of an article', () => {
  let standin: RunningStandin;
  beforeEach(async () => {
    standin = await startStandin();
  });
  afterEach(() => standin.close());

  it.each([
    ['sales-stats?from=2026-01-01&to=2026-01-31', 200, null],
    ['sales-stats?from=2026-02-01&to=2026-01-31', 400, 'INVALID_PERIOD'],
    ['sales?from=2026-01-01&to=2026-01-31&page=1&page_size=50&sort=amount&dir=asc', 200, null],
    ['sales?from=2026-01-01&to=2026-01-31&sort=name;DROP', 400, 'INVALID_SORT'],
    ['sales?from=2026-01-01&to=2026-01-31&page_size=500', 400, 'INVALID_PAGE_SIZE'],
  ])('%s answers %i', async (path, status, code) => {
    const token = standin.token();
    const created = await standin.request('/products', { method: 'POST', token, body: JSON.stringify({ type: 'consumable', name: 'Selle', vat_rate: 20 }) });
    const { id } = (await created.json()) as { id: string };
    const reply = await standin.request(`/products/${id}/${path}`, { token });
    expect(reply.status).toBe(status);
    if (code) expect(((await reply.json()) as { message: string }).message).toBe(code);
  });

  it('answers from the recorded sales of the article within the period, sorted and paged', async () => {
    const token = standin.token();
    const article = async (name: string) => {
      const created = await standin.request('/products', { method: 'POST', token, body: JSON.stringify({ type: 'consumable', name, vat_rate: 20, price_cents: 1500 }) });
      return ((await created.json()) as { id: string }).id;
    };
    const [saddle, pump] = [await article('Selle'), await article('Pompe')];
    const register = standin.addRegister();
    await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token, headers: { 'X-Register': register.token } });
    const sell = async (lines: [string, string, number][]) => {
      const total = lines.reduce((sum, [, , quantity]) => sum + 1500 * quantity, 0);
      const reply = await standin.request('/sales', {
        method: 'POST',
        token,
        headers: { 'X-Register': register.token },
        body: JSON.stringify({
          lines: lines.map(([id, name, quantity]) => ({ product_id: id, product_name: name, quantity, unit_ttc_cents: 1500, vat_rate: 20 })),
          payments: [{ method: 'cash', amount_cents: total, received_cents: total }],
          idempotency_key: crypto.randomUUID(),
        }),
      });
      expect(reply.status).toBe(201);
      return ((await reply.json()) as { id: string }).id;
    };
    const first = await sell([[saddle, 'Selle', 2], [pump, 'Pompe', 1]]);
    const second = await sell([[saddle, 'Selle', 1]]);
    const old = await sell([[saddle, 'Selle', 3]]);
    // A sale of ten days ago: sealed rows are moved back behind the service's back.
    editBehindTheService(standin.db, ['sales'], () =>
      standin.db.prepare('UPDATE sales SET created_at = ? WHERE id = ?').run(new Date(Date.now() - 10 * 86_400_000).toISOString(), old),
    );

    const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
    const read = async (path: string) => (await standin.request(`/products/${saddle}/${path}`, { token })).json();
    expect(await read(`sales-stats?from=${day(-3)}&to=${day(1)}`)).toEqual({ from: day(-3), to: day(1), quantity: 3, sale_count: 2, revenue_ttc_cents: 4500 });
    expect(await read(`sales-stats?from=${day(-20)}&to=${day(1)}`)).toMatchObject({ quantity: 6, sale_count: 3, revenue_ttc_cents: 9000 });

    const sales = (await read(`sales?from=${day(-3)}&to=${day(1)}&sort=quantity&dir=desc`)) as { total: number; items: { sale_id: string; quantity: number; line_ttc_cents: number }[] };
    expect([sales.total, sales.items.map((item) => [item.sale_id, item.quantity, item.line_ttc_cents])]).toEqual([2, [[first, 2, 3000], [second, 1, 1500]]]);
    const secondPage = (await read(`sales?from=${day(-20)}&to=${day(1)}&sort=date&dir=asc&page=2&page_size=2`)) as { total: number; items: { sale_id: string }[] };
    expect([secondPage.total, secondPage.items.map((item) => item.sale_id)]).toEqual([3, [second]]);
  });
});
