import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appendStockMovement } from '../../stock/ledger.ts';
import { startStandin, type RunningStandin } from '../../testing/fixture.ts';

interface Article {
  name: string;
  type?: string;
  brand?: string | null;
  reference?: string | null;
  barcode?: string | null;
  price_cents?: number | null;
  vat_rate?: number;
  category_code?: string | null;
  condition?: string | null;
  model_year?: number | null;
  engraving_required?: number;
  needs_completion?: number;
  for_rental?: number;
  reorder_point?: number | null;
  archived_at?: string | null;
  image_file?: string | null;
  created_at?: string;
  stock?: number;
  variants?: { label: string; barcode?: string | null; stock?: number }[];
}

describe('GET /products/search', () => {
  let standin: RunningStandin;
  let owner: string;
  let day = 0;

  /** Counting opens with a movement; a count of 0 opens at 1 and takes it out again. */
  function openStock(establishmentId: string, productId: string, variantId: string | null, stock: number) {
    const entry = { establishmentId, productId, variantId, reason: 'manual_correction', source: 'manual' as const };
    appendStockMovement(standin.db, { ...entry, quantityDelta: Math.max(stock, 1), openTracking: true });
    if (stock === 0) appendStockMovement(standin.db, { ...entry, quantityDelta: -1, reason: 'damage' });
  }

  function addArticle(article: Article, establishmentId = standin.shop.establishmentId): string {
    const id = randomUUID();
    const at = article.created_at ?? `2026-01-${String(++day).padStart(2, '0')}T10:00:00.000Z`;
    const { stock, variants = [], ...columns } = { type: 'consumable', price_cents: 1000, vat_rate: 20, ...article };
    const names = Object.keys(columns);
    standin.db
      .prepare(`INSERT INTO products (id, establishment_id, created_at, updated_at, ${names.join(', ')}) VALUES (?, ?, ?, ?, ${names.map(() => '?').join(', ')})`)
      .run(id, establishmentId, at, at, ...Object.values(columns));
    if (stock !== undefined) openStock(establishmentId, id, null, stock);
    variants.forEach((variant, position) => {
      const variantId = randomUUID();
      standin.db
        .prepare('INSERT INTO product_variants (id, product_id, position, label, barcode, created_at) VALUES (?, ?, ?, ?, ?, ?)')
        .run(variantId, id, position, variant.label, variant.barcode ?? null, at);
      if (variant.stock !== undefined) openStock(establishmentId, id, variantId, variant.stock);
    });
    return id;
  }

  const sell = (productId: string, quantity: number, at: string) =>
    appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId, quantityDelta: -quantity, reason: 'sale', source: 'sale', at });

  async function search(query: Record<string, string>, token = owner) {
    const response = await standin.request(`/products/search?${new URLSearchParams(query)}`, { token });
    return { status: response.status, body: (await response.json()) as Record<string, unknown> & { rows: { name: string; purchase_price_cents?: number | null }[]; message?: string } };
  }
  const names = async (query: Record<string, string>) => {
    const { status, body } = await search(query);
    expect(status, body.message).toBe(200);
    return body.rows.map((row) => row.name);
  };

  beforeAll(async () => {
    standin = await startStandin();
    owner = standin.token();
    const tube = addArticle({ name: 'Chambre à air 700x28', brand: 'Michelin', reference: 'CH-700', barcode: '3528700000018', category_code: 'tubes', stock: 12, reorder_point: 4 });
    addArticle({ name: 'Pneu route Pro', brand: 'Michelin', price_cents: 4590, category_code: 'tyres', stock: 0 });
    const cable = addArticle({ name: 'Câble de frein inox', brand: 'Shimano', price_cents: 390, category_code: 'brakes', stock: 3, reorder_point: 5, engraving_required: 1 });
    const sheath = addArticle({ name: 'Gaine frein', brand: 'Jagwire', price_cents: null, vat_rate: 5.5, category_code: 'brakes', image_file: 'gaine.webp' });
    addArticle({ name: 'Casque enfant', type: 'consumable', category_code: 'helmets', variants: [{ label: 'Taille S', barcode: '0036000291452', stock: 2 }, { label: 'Taille M', stock: 0 }] });
    addArticle({ name: 'Révision complète', type: 'service', price_cents: 6900, category_code: null, needs_completion: 1 });
    addArticle({ name: 'Vélo de ville occasion', condition: 'used', model_year: 2019, for_rental: 1, brand: 'Gitane', category_code: 'bikes', stock: 1 });
    addArticle({ name: 'Pédales automatiques', brand: 'Look', archived_at: '2026-03-01T00:00:00.000Z', category_code: 'pedals' });
    addArticle({ name: 'Chambre à air autre boutique' }, (() => {
      const other = randomUUID();
      const company = (standin.db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(standin.shop.establishmentId) as { company_id: string }).company_id;
      standin.db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES (?, ?, 'Autre', 'EUR', 'fr', 'FR', 'now')").run(other, company);
      return other;
    })());
    standin.db.prepare("INSERT INTO product_favorites (establishment_id, product_id, created_at) VALUES (?, ?, 'now')").run(standin.shop.establishmentId, sheath);
    sell(cable, 2, '2026-04-01T10:00:00.000Z');
    sell(tube, 1, '2026-04-02T10:00:00.000Z');
  });
  afterAll(() => standin.close());

  it.each([
    ['limit', '0', 'INVALID_LIMIT'],
    ['limit', '201', 'INVALID_LIMIT'],
    ['offset', '-1', 'INVALID_OFFSET'],
    ['offset', '1.5', 'INVALID_OFFSET'],
    ['status', 'deleted', 'INVALID_STATUS'],
    ['type', 'consumable,bike', 'INVALID_TYPE'],
    ['vat_rate', '20,101', 'INVALID_VAT_RATE'],
    ['price_min_cents', '-5', 'INVALID_PRICE_MIN_CENTS'],
    ['stock', 'lots', 'INVALID_STOCK'],
    ['has_barcode', 'yes', 'INVALID_HAS_BARCODE'],
    ['condition', 'broken', 'INVALID_CONDITION'],
    ['model_year', '1899', 'INVALID_MODEL_YEAR'],
    ['channel', 'web', 'INVALID_CHANNEL'],
    ['sort', 'name; DROP TABLE products', 'INVALID_SORT'],
    ['has_image', '1', 'INVALID_HAS_IMAGE'],
  ])('refuses %s=%s with %s', async (name, value, message) => {
    expect(await search({ [name]: value })).toMatchObject({ status: 400, body: { message } });
  });

  it('answers the page, the total, the categories present and the articles to complete', async () => {
    const { status, body } = await search({ limit: '2', offset: '1' });
    expect(status).toBe(200);
    expect(body).toMatchObject({
      total: 7,
      match_mode: 'exact',
      category_codes: ['bikes', 'brakes', 'helmets', 'tubes', 'tyres'],
      needs_completion_count: 1,
    });
    expect(body.rows.map((row) => row.name)).toEqual(['Casque enfant', 'Chambre à air 700x28']);
  });

  it('hands out whole articles with their live variants and counted stock', async () => {
    const { body } = await search({ q: 'casque' });
    expect(body.rows[0]).toMatchObject({
      name: 'Casque enfant',
      stock_qty: null,
      engraving_required: false,
      variants: [{ label: 'Taille S', barcode: '0036000291452', stock_qty: 2 }, { label: 'Taille M', stock_qty: 0 }],
      archived_variants: [],
    });
  });

  it.each([
    ['accents and case folded', { q: 'CABLE Frein' }, ['Câble de frein inox']],
    ['a code typed whole comes first, then names starting with the word', { q: 'ch-700' }, ['Chambre à air 700x28']],
    ['names starting with the first word before the others', { q: 'frein' }, ['Câble de frein inox', 'Gaine frein']],
    ['brand and variant label are searched', { q: 'taille m' }, ['Casque enfant']],
    ['a 12-digit UPC finds the 13-digit code of a variant', { q: '036000291452' }, ['Casque enfant']],
    ['an EAN-13 finds the article by its own code', { q: '3528700000018' }, ['Chambre à air 700x28']],
    ['SQL in the text is only text', { q: "' OR 1=1 --" }, []],
    ['another shop is never searched', { q: 'boutique' }, []],
  ])('%s', async (_, query, expected) => {
    expect(await names(query)).toEqual(expected);
  });

  it('falls back to the fuzzy filter only when the words find nothing, and says so', async () => {
    expect(await search({ q: 'pédlaes' })).toMatchObject({ status: 200, body: { total: 0, match_mode: 'exact', rows: [] } });
    expect(await search({ q: 'pédlaes', status: 'archived' })).toMatchObject({ body: { total: 1, match_mode: 'fuzzy', rows: [{ name: 'Pédales automatiques' }] } });
    expect(await search({ q: 'michelim' })).toMatchObject({ body: { total: 2, match_mode: 'fuzzy' } });
    expect(await search({ q: 'pnue' })).toMatchObject({ body: { total: 0, match_mode: 'exact' } });
  });

  it.each([
    ['archived', { status: 'archived' }, ['Pédales automatiques']],
    ['category', { category_code: 'brakes' }, ['Câble de frein inox', 'Gaine frein']],
    ['types', { type: 'service,pack' }, ['Révision complète']],
    ['VAT rates', { vat_rate: '5.5' }, ['Gaine frein']],
    ['price range', { price_min_cents: '400', price_max_cents: '5000' }, ['Casque enfant', 'Chambre à air 700x28', 'Pneu route Pro', 'Vélo de ville occasion']],
    ['in stock, variants summed', { stock: 'in_stock' }, ['Câble de frein inox', 'Casque enfant', 'Chambre à air 700x28', 'Vélo de ville occasion']],
    ['out of stock', { stock: 'out_of_stock' }, ['Pneu route Pro']],
    ['not counted', { stock: 'untracked' }, ['Gaine frein', 'Révision complète']],
    ['below the reorder point', { stock: 'below_reorder' }, ['Câble de frein inox']],
    ['with a barcode, a variant one counts', { has_barcode: 'true' }, ['Casque enfant', 'Chambre à air 700x28']],
    ['without a barcode', { has_barcode: 'false', type: 'service' }, ['Révision complète']],
    ['with a photo', { has_image: 'true' }, ['Gaine frein']],
    ['engraving', { engraving_required: 'true' }, ['Câble de frein inox']],
    ['to complete', { needs_completion: 'true' }, ['Révision complète']],
    ['condition, none meaning new', { condition: 'used,refurbished' }, ['Vélo de ville occasion']],
    ['brand, folded', { brand: 'MICHELIN' }, ['Chambre à air 700x28', 'Pneu route Pro']],
    ['model year', { model_year: '2019' }, ['Vélo de ville occasion']],
    ['rental channel', { channel: 'rental' }, ['Vélo de ville occasion']],
  ])('filters: %s', async (_, query, expected) => {
    expect(await names(query)).toEqual(expected);
  });

  it.each([
    ['name_desc', {}, ['Vélo de ville occasion', 'Révision complète', 'Pneu route Pro']],
    ['price_asc', {}, ['Câble de frein inox', 'Casque enfant', 'Chambre à air 700x28']],
    ['stock_desc', {}, ['Chambre à air 700x28', 'Casque enfant', 'Câble de frein inox']],
    ['recent', {}, ['Vélo de ville occasion', 'Révision complète', 'Casque enfant']],
    ['best_sellers', {}, ['Câble de frein inox', 'Chambre à air 700x28', 'Casque enfant']],
    ['last_sold', {}, ['Chambre à air 700x28', 'Câble de frein inox', 'Casque enfant']],
    ['brand_asc', {}, ['Vélo de ville occasion', 'Gaine frein', 'Chambre à air 700x28']],
    ['category_asc', { category_order: 'tyres,brakes' }, ['Pneu route Pro', 'Câble de frein inox', 'Gaine frein', 'Vélo de ville occasion']],
    ['vat_asc', {}, ['Gaine frein', 'Câble de frein inox', 'Casque enfant']],
    ['favorite_first', {}, ['Gaine frein', 'Câble de frein inox', 'Casque enfant']],
    ['favorite_last', { category_code: 'brakes' }, ['Câble de frein inox', 'Gaine frein']],
  ])('sorts: %s', async (sort, extra, expected) => {
    const found = await names({ sort, ...extra });
    expect(found.slice(0, expected.length)).toEqual(expected);
  });

  it('finds an article by its new name as soon as it is renamed: SQLite keeps the folded columns', async () => {
    const id = addArticle({ name: 'Bidon 500 ml' });
    standin.db.prepare("UPDATE products SET name = 'Gourde Isotherme' WHERE id = ?").run(id);
    expect(await names({ q: 'isotherme' })).toEqual(['Gourde Isotherme']);
    expect(await names({ q: 'bidon' })).toEqual([]);
    standin.db.prepare('DELETE FROM products WHERE id = ?').run(id);
  });

  it('needs the right to see the catalogue', async () => {
    const operator = standin.addUser('operator', { can_view_catalogue: false });
    expect(await search({}, standin.token({ sub: operator }))).toMatchObject({ status: 403 });
  });

  it('masks purchase prices for a reader without the right to see them', async () => {
    const id = (standin.db.prepare("SELECT id FROM products WHERE name = 'Casque enfant'").get() as { id: string }).id;
    standin.db.prepare('UPDATE products SET purchase_price_cents = 1200 WHERE id = ?').run(id);
    const priceFor = async (flags: Record<string, boolean>) => {
      const reader = standin.token({ sub: standin.addUser('operator', { can_view_catalogue: true, ...flags }) });
      const { body } = await search({ q: 'casque' }, reader);
      return body.rows[0]!.purchase_price_cents;
    };
    expect(await priceFor({})).toBeNull();
    expect(await priceFor({ can_view_purchase_prices: true })).toBe(1200);
  });
});
