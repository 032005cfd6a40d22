import { randomUUID } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openChangeStream, readEvents } from '../testing/events.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { appendStockMovement } from './ledger.ts';

interface ArticleFields {
  stock?: number | null;
  type?: string;
  tracks_units?: number;
  expiry_kind?: string | null;
  purchase_price_cents?: number | null;
  name?: string;
  shop?: string;
}

describe('stock routes', () => {
  let standin: RunningStandin;
  let token: string;
  beforeEach(async () => {
    standin = await startStandin();
    token = standin.token();
  });
  afterEach(() => standin.close());

  function addArticle(fields: ArticleFields = {}, variants?: (number | null)[]) {
    const id = randomUUID();
    const at = new Date().toISOString();
    standin.db
      .prepare(
        `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, tracks_units, expiry_kind, purchase_price_cents, created_at, updated_at)
         VALUES (?, ?, ?, ?, 1990, 20, ?, ?, ?, ?, ?, ?)`,
      )
      .run(id, fields.shop ?? standin.shop.establishmentId, fields.type ?? 'consumable', fields.name ?? 'Pneu 700x28', variants ? null : fields.stock === undefined ? 5 : fields.stock, fields.tracks_units ?? 0, fields.expiry_kind ?? null, fields.purchase_price_cents ?? 800, at, at);
    const variantIds = (variants ?? []).map((stock, position) => {
      const variantId = randomUUID();
      standin.db
        .prepare('INSERT INTO product_variants (id, product_id, position, label, stock_qty, created_at) VALUES (?, ?, ?, ?, ?, ?)')
        .run(variantId, id, position, `T${position}`, stock, at);
      return variantId;
    });
    return { id, variantIds };
  }

  function otherShop(): string {
    const id = randomUUID();
    const company = (standin.db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(standin.shop.establishmentId) as { company_id: string }).company_id;
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES (?, ?, 'Autre', 'EUR', 'fr', 'FR', ?)")
      .run(id, company, new Date().toISOString());
    return id;
  }

  const post = (path: string, body: unknown, bearer = token) => standin.request(path, { method: 'POST', body: JSON.stringify(body), token: bearer });
  const get = (path: string, bearer = token) => standin.request(path, { token: bearer });
  const stockOf = (table: 'products' | 'product_variants', id: string) =>
    (standin.db.prepare(`SELECT stock_qty FROM ${table} WHERE id = ?`).get(id) as { stock_qty: number | null }).stock_qty;
  const exit = (productId: string, quantity: number, extra: Record<string, unknown> = {}) =>
    post('/stock-movements', { product_id: productId, quantity_delta: -quantity, reason: 'damage', ...extra });

  describe('manual movements', () => {
    it('records an exit with who made it, moves the stock and names no impacted records', async () => {
      const article = addArticle({ stock: 5 });
      const response = await exit(article.id, 2, { comment: ' tombé ' });
      expect(response.status).toBe(201);
      const movement = await response.json();
      expect(movement).toMatchObject({
        product_id: article.id,
        product_name: 'Pneu 700x28',
        quantity_delta: -2,
        direction: 'out',
        reason: 'damage',
        source: 'manual',
        stock_before: 5,
        stock_after: 3,
        comment: 'tombé',
        operator_user_id: standin.shop.ownerId,
        document_expected: true,
        pending_document: true,
        can_reverse: true,
        impacted_quotes: [],
        impacted_repairs: [],
      });
      expect(stockOf('products', article.id)).toBe(3);
    });

    it('opens counting of an uncounted article with its starting stock, and moves a size', async () => {
      const uncounted = addArticle({ stock: null });
      const opened = await post('/stock-movements', { product_id: uncounted.id, quantity_delta: 7, reason: 'manual_correction', open_tracking: true });
      expect(opened.status).toBe(201);
      expect(stockOf('products', uncounted.id)).toBe(7);

      const sized = addArticle({}, [2, 4]);
      const moved = await post('/stock-movements', { product_id: sized.id, variant_id: sized.variantIds[1], quantity_delta: 3, reason: 'purchase_receipt', unit_cost_cents: 650 });
      expect(moved.status).toBe(201);
      expect(await moved.json()).toMatchObject({ variant_label: 'T1', value_cents: 1950 });
      expect([stockOf('product_variants', sized.variantIds[0]!), stockOf('product_variants', sized.variantIds[1]!)]).toEqual([2, 7]);
    });

    it("tells the shop's tills once a movement is recorded, and not for a refused one", async () => {
      const article = addArticle({ stock: 1 });
      const register = standin.addRegister();
      const events = readEvents(await openChangeStream(standin), 1);
      await exit(article.id, 2);
      await standin.request('/stock-movements', {
        method: 'POST',
        token,
        headers: { 'X-Register': register.token },
        body: JSON.stringify({ product_id: article.id, quantity_delta: -1, reason: 'damage' }),
      });
      expect(await events).toEqual([{ v: 1, kind: 'stock.changed', establishmentId: standin.shop.establishmentId, terminalId: register.id }]);
      expect(await (await get(`/products/${article.id}/movements`)).json()).toMatchObject({ items: [{ terminal_id: register.id }] });
    });

    it.each<[string, () => { body: Record<string, unknown>; bearer?: string }, number, string]>([
      ['a reason only the service writes', () => ({ body: { product_id: addArticle().id, quantity_delta: -1, reason: 'sale' } }), 400, 'REASON_NOT_MANUAL'],
      ['an exit beyond the stock', () => ({ body: { product_id: addArticle({ stock: 2 }).id, quantity_delta: -3, reason: 'damage' } }), 409, 'INSUFFICIENT_STOCK'],
      ['a delta on an uncounted article', () => ({ body: { product_id: addArticle({ stock: null }).id, quantity_delta: 2, reason: 'manual_correction' } }), 409, 'STOCK_NOT_COUNTED'],
      ['a starting stock on a counted article', () => ({ body: { product_id: addArticle().id, quantity_delta: 2, reason: 'manual_correction', open_tracking: true } }), 409, 'ALREADY_TRACKED'],
      ['a sized article without its size', () => ({ body: { product_id: addArticle({}, [3]).id, quantity_delta: -1, reason: 'damage' } }), 400, 'VARIANT_REQUIRED'],
      ['a size of another article', () => ({ body: { product_id: addArticle({}, [3]).id, variant_id: addArticle({}, [3]).variantIds[0], quantity_delta: -1, reason: 'damage' } }), 404, 'VARIANT_NOT_FOUND'],
      ['a service', () => ({ body: { product_id: addArticle({ type: 'service' }).id, quantity_delta: -1, reason: 'damage' } }), 409, 'PRODUCT_NOT_STOCKABLE'],
      ['an article tracked unit by unit', () => ({ body: { product_id: addArticle({ tracks_units: 1 }).id, quantity_delta: -1, reason: 'damage' } }), 409, 'TRACKED_COUNTER_IS_DERIVED'],
      ['a carton date on an article without expiry', () => ({ body: { product_id: addArticle().id, quantity_delta: -1, reason: 'damage', best_before: '2027-01-31' } }), 400, 'BEST_BEFORE_NOT_APPLICABLE'],
      ['an article of another shop', () => ({ body: { product_id: addArticle({ shop: otherShop() }).id, quantity_delta: -1, reason: 'damage' } }), 404, 'PRODUCT_NOT_FOUND'],
      ['an operator without the right', () => ({ body: { product_id: addArticle().id, quantity_delta: -1, reason: 'damage' }, bearer: standin.token({ sub: standin.addUser('operator', { can_view_inventory: true }) }) }), 403, 'PERMISSION_DENIED'],
    ])('refuses %s', async (_, make, status, code) => {
      const { body, bearer } = make();
      const before = standin.db.prepare('SELECT COUNT(*) AS n FROM stock_movements').get();
      const response = await post('/stock-movements', body, bearer);
      expect(response.status).toBe(status);
      expect(((await response.json()) as { message: string }).message).toMatch(new RegExp(`^${code}`));
      expect(standin.db.prepare('SELECT COUNT(*) AS n FROM stock_movements').get()).toEqual(before);
    });

  });

  describe('reversal', () => {
    it('undoes a manual movement once, and never a reversal or a sale', async () => {
      const article = addArticle({ stock: 5 });
      const movement = (await (await exit(article.id, 2)).json()) as { id: string };
      const reversed = await post(`/stock-movements/${movement.id}/reverse`, { comment: 'erreur de saisie' });
      expect(reversed.status).toBe(201);
      const reversal = (await reversed.json()) as { id: string; quantity_delta: number; reverses_id: string; can_reverse: boolean };
      expect(reversal).toMatchObject({ quantity_delta: 2, reverses_id: movement.id, can_reverse: false });
      expect(stockOf('products', article.id)).toBe(5);
      expect(await (await get(`/stock-movements/${movement.id}`)).json()).toMatchObject({ reversed_by_id: reversal.id, can_reverse: false, pending_document: false });

      const sale = appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId: article.id, quantityDelta: -1, reason: 'sale', source: 'sale' });
      for (const [id, code] of [[movement.id, 'MOVEMENT_ALREADY_REVERSED'], [reversal.id, 'MOVEMENT_IS_REVERSAL'], [sale.id, 'MOVEMENT_NOT_REVERSIBLE'], [randomUUID(), 'MOVEMENT_NOT_FOUND']]) {
        const refused = await post(`/stock-movements/${id}/reverse`, {});
        expect(((await refused.json()) as { message: string }).message).toBe(code);
      }
    });

    it('refuses to undo an entry whose goods have since left', async () => {
      const article = addArticle({ stock: 0 });
      const entry = (await (await post('/stock-movements', { product_id: article.id, quantity_delta: 3, reason: 'purchase_receipt' })).json()) as { id: string };
      await exit(article.id, 2);
      const refused = await post(`/stock-movements/${entry.id}/reverse`, {});
      expect(refused.status).toBe(409);
      expect(await refused.json()).toMatchObject({ message: 'INSUFFICIENT_STOCK: 1', stock: 1 });
    });
  });

  describe('journal', () => {
    async function fill() {
      const tyre = addArticle({ stock: 10, name: 'Pneu 100% route', purchase_price_cents: 1000 });
      const chain = addArticle({ stock: 10, name: 'Chaîne 11v', purchase_price_cents: 2000 });
      const ids = {
        damage: ((await (await exit(tyre.id, 1)).json()) as { id: string }).id,
        gift: ((await (await exit(chain.id, 3, { reason: 'gift', beneficiary_customer_id: 'c1', given_unit_value_ttc_cents: 3500 })).json()) as { id: string }).id,
        receipt: ((await (await post('/stock-movements', { product_id: chain.id, quantity_delta: 5, reason: 'purchase_receipt', comment: '=HYPERLINK("x")' })).json()) as { id: string }).id,
        sale: appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId: tyre.id, quantityDelta: -2, reason: 'sale', source: 'sale' }).id,
      };
      return { tyre, chain, ids };
    }
    const idsOf = async (query: string) => ((await (await get(`/stock-movements?${query}`)).json()) as { items: { id: string }[] }).items.map((item) => item.id);

    it('filters by direction, reasons, sources, article, text and pending documents', async () => {
      const { tyre, ids } = await fill();
      const cases: [string, string[]][] = [
        ['direction=in', [ids.receipt]],
        ['reasons=gift,damage&sort=date&dir=asc', [ids.damage, ids.gift]],
        ['sources=sale', [ids.sale]],
        [`product_id=${tyre.id}&dir=asc`, [ids.damage, ids.sale]],
        ['q=100%25', [ids.damage, ids.sale].reverse()],
        ['q=%25', [ids.damage, ids.sale].reverse()],
        ['q=_', []],
        ['q=hyperlink', [ids.receipt]],
        ['pending_document=true', [ids.damage]],
        [`from=${encodeURIComponent(new Date(Date.now() + 60_000).toISOString())}`, []],
      ];
      for (const [query, expected] of cases) expect(await idsOf(query), query).toEqual(expected);
    });

    it('sorts by fixed columns only and pages with a total', async () => {
      const { ids } = await fill();
      expect(await idsOf('sort=quantity&dir=desc')).toEqual([ids.receipt, ids.gift, ids.sale, ids.damage]);
      expect(await idsOf('sort=value&dir=desc')).toEqual([ids.receipt, ids.gift, ids.sale, ids.damage]);
      expect(await idsOf('sort=article&dir=asc&limit=2')).toHaveLength(2);
      const page = (await (await get('/stock-movements?sort=article&dir=asc&limit=2&offset=2')).json()) as { total: number; items: { product_name: string }[] };
      expect(page.total).toBe(4);
      expect(page.items.map((item) => item.product_name)).toEqual(['Pneu 100% route', 'Pneu 100% route']);
      for (const [query, code] of [
        ['sort=created_at', 'INVALID_SORT'],
        ['sort=date;DROP TABLE products', 'INVALID_SORT'],
        ['dir=sideways', 'INVALID_SORT_DIRECTION'],
        ['reasons=sale,bogus', 'INVALID_REASON: bogus'],
        ['sources=mail', 'INVALID_SOURCE: mail'],
        ['from=yesterday', 'INVALID_PERIOD: from'],
        ['limit=0', 'INVALID_LIMIT: 1 to 500'],
      ]) {
        const refused = await get(`/stock-movements?${query}`);
        expect([refused.status, ((await refused.json()) as { message: string }).message], query).toEqual([400, code]);
      }
      expect(standin.db.prepare('SELECT COUNT(*) AS n FROM products WHERE is_system = 0').get()).toEqual({ n: 2 });
    });

    it('exports the period as CSV with formulas neutralised, and sums it', async () => {
      await fill();
      const period = `from=${encodeURIComponent(new Date(Date.now() - 60_000).toISOString())}&to=${encodeURIComponent(new Date(Date.now() + 60_000).toISOString())}`;
      expect((await get('/stock-movements/export.csv')).status).toBe(400);
      const file = await get(`/stock-movements/export.csv?${period}&sort=quantity&dir=desc`);
      expect(file.headers.get('content-type')).toBe('text/csv;charset=utf-8');
      expect(file.headers.get('content-disposition')).toContain('mouvements-stock.csv');
      const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(await file.arrayBuffer());
      expect(text.charCodeAt(0)).toBe(0xfeff);
      const lines = text.slice(1).split('\r\n');
      expect(lines[0]).toBe('Date;Article;Déclinaison;Sens;Motif;Origine;Quantité;Stock après;Valeur HT;Commentaire;Employé');
      expect(lines[1]).toMatch(/;Chaîne 11v;;in;purchase_receipt;manual;5;12;100,00;"'=HYPERLINK\(""x""\)";Test owner$/);
      expect(lines).toHaveLength(6);

      // A shop writing decimals with a point gets commas between cells.
      standin.db.prepare("UPDATE establishments SET locale = 'en-GB' WHERE id = ?").run(standin.shop.establishmentId);
      const english = new TextDecoder().decode(await (await get(`/stock-movements/export.csv?${period}&sort=quantity&dir=desc`)).arrayBuffer());
      expect(english.split('\r\n')[1]).toMatch(/,Chaîne 11v,,in,purchase_receipt,manual,5,12,100\.00,"'=HYPERLINK\(""x""\)",Test owner$/);

      const summary = await (await get(`/stock-movements/summary?${period}`)).json();
      expect(summary).toMatchObject({ movements: 4, in_quantity: 5, out_quantity: 6, in_value_cents: 10_000, out_value_cents: 1000 + 6000 + 2000 });
      expect((summary as { by_reason: unknown[] }).by_reason).toEqual([
        { reason: 'purchase_receipt', direction: 'in', movements: 1, quantity: 5, value_cents: 10_000 },
        { reason: 'damage', direction: 'out', movements: 1, quantity: 1, value_cents: 1000 },
        { reason: 'gift', direction: 'out', movements: 1, quantity: 3, value_cents: 6000 },
        { reason: 'sale', direction: 'out', movements: 1, quantity: 2, value_cents: 2000 },
      ]);
      expect((await get('/stock-movements/summary')).status).toBe(400);
    });
  });

  it("never shows another shop's movements, documents or lots", async () => {
    const elsewhere = otherShop();
    const theirs = addArticle({ shop: elsewhere, expiry_kind: 'best_before' });
    const movement = appendStockMovement(standin.db, { establishmentId: elsewhere, productId: theirs.id, quantityDelta: 3, reason: 'purchase_receipt', source: 'receipt', bestBefore: '2027-01-01' });
    expect(((await (await get('/stock-movements')).json()) as { total: number }).total).toBe(0);
    for (const path of [`/stock-movements/${movement.id}`, `/stock-documents/movements/${movement.id}`, `/stock-movements/dated-lots?product_id=${theirs.id}`, `/products/${theirs.id}/movements`]) {
      expect((await get(path)).status, path).toBe(404);
    }
    expect((await post(`/stock-movements/${movement.id}/reverse`, {})).status).toBe(404);
  });

  it('counts cartons by date and lists the movements of one article or size', async () => {
    const milk = addArticle({ stock: 0, expiry_kind: 'best_before' });
    const shop = standin.shop.establishmentId;
    appendStockMovement(standin.db, { establishmentId: shop, productId: milk.id, quantityDelta: 6, reason: 'purchase_receipt', source: 'receipt', bestBefore: '2027-03-01' });
    appendStockMovement(standin.db, { establishmentId: shop, productId: milk.id, quantityDelta: 4, reason: 'purchase_receipt', source: 'receipt', bestBefore: '2027-02-01' });
    await exit(milk.id, 4, { best_before: '2027-02-01' });
    await exit(milk.id, 2, { best_before: '2027-03-01' });
    expect(await (await get(`/stock-movements/dated-lots?product_id=${milk.id}`)).json()).toEqual([{ date: '2027-03-01', count: 4 }]);
    expect((await get('/stock-movements/dated-lots')).status).toBe(400);

    const sized = addArticle({}, [5, 5]);
    await post('/stock-movements', { product_id: sized.id, variant_id: sized.variantIds[0], quantity_delta: -1, reason: 'damage' });
    await post('/stock-movements', { product_id: sized.id, variant_id: sized.variantIds[1], quantity_delta: -2, reason: 'damage' });
    const all = (await (await get(`/products/${sized.id}/movements`)).json()) as { total: number };
    const one = (await (await get(`/products/${sized.id}/movements?variant_id=${sized.variantIds[1]}`)).json()) as { items: { quantity_delta: number }[] };
    expect([all.total, one.items.map((item) => item.quantity_delta)]).toEqual([2, [-2]]);
    expect(await (await get(`/products/${sized.id}/rental-bookings`)).json()).toEqual({ status: 'unavailable' });
    expect((await get(`/products/${randomUUID()}/movements`)).status).toBe(404);
  });

  describe('justifying documents', () => {
    const pdf = Buffer.concat([Buffer.from('%PDF-1.4\n'), Buffer.alloc(64, 0x20), Buffer.from('\r\n--not-a-boundary\r\n%%EOF')]);
    const upload = (movementId: string, bytes: Buffer, name = 'constat.pdf', type = 'application/pdf') => {
      const form = new FormData();
      form.append('note', 'ignored');
      form.append('file', new Blob([bytes], { type }), name);
      return fetch(`${standin.url}/stock-documents/movements/${movementId}`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${token}` } });
    };

    it('keeps a document checked by its bytes, serves it back and lets it be detached', async () => {
      const article = addArticle({ stock: 4 });
      const movement = (await (await exit(article.id, 1)).json()) as { id: string };
      const stored = await upload(movement.id, pdf, '../../etc/constat.pdf');
      expect(stored.status).toBe(201);
      const document = (await stored.json()) as { id: string; file_name: string; content_type: string; size_bytes: number };
      expect(document).toMatchObject({ file_name: 'constat.pdf', content_type: 'application/pdf', size_bytes: pdf.length });
      expect(await (await get(`/stock-movements/${movement.id}`)).json()).toMatchObject({ documents_count: 1, pending_document: false });

      const { url } = (await (await get(`/stock-documents/${document.id}/url`)).json()) as { url: string };
      const content = await get(url);
      expect(content.headers.get('content-type')).toBe('application/pdf');
      expect(Buffer.from(await content.arrayBuffer()).equals(pdf)).toBe(true);

      const detached = await standin.request(`/stock-documents/${document.id}/detach`, { method: 'PATCH', token });
      expect(await detached.json()).toMatchObject({ id: document.id, detached_at: expect.any(String) });
      expect(await (await get(`/stock-documents/movements/${movement.id}`)).json()).toEqual([]);
      expect(await (await get(`/stock-movements/${movement.id}`)).json()).toMatchObject({ pending_document: true });
    });

    it.each<[string, Buffer, string, number, string]>([
      ['a web page named like a PDF', Buffer.from('<html><script>alert(1)</script></html>'), 'application/pdf', 415, 'DOCUMENT_TYPE_NOT_ALLOWED'],
      ['a GIF', Buffer.from('GIF89a....'), 'image/gif', 415, 'DOCUMENT_TYPE_NOT_ALLOWED'],
      ['a WebP, fine for a photo but not as a justification', Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WEBPVP8 ')]), 'image/webp', 415, 'DOCUMENT_TYPE_NOT_ALLOWED'],
      ['an empty file', Buffer.alloc(0), 'application/pdf', 400, 'DOCUMENT_EMPTY'],
      ['a file one byte too large', Buffer.concat([Buffer.from('%PDF-'), Buffer.alloc(10_485_760 - 4)]), 'application/pdf', 413, 'DOCUMENT_TOO_LARGE'],
    ])('refuses %s', async (_, bytes, type, status, code) => {
      const movement = (await (await exit(addArticle().id, 1)).json()) as { id: string };
      const refused = await upload(movement.id, bytes, 'scan.pdf', type);
      expect(refused.status).toBe(status);
      expect(((await refused.json()) as { message: string }).message).toMatch(new RegExp(`^${code}`));
      expect(standin.db.prepare('SELECT COUNT(*) AS n FROM stock_documents').get()).toEqual({ n: 0 });
    });

    it('accepts a PNG sent with a wrong type, typed by its content, and refuses unknown movements', async () => {
      const movement = (await (await exit(addArticle().id, 1)).json()) as { id: string };
      const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
      expect(await (await upload(movement.id, png, 'photo.bin', 'application/octet-stream')).json()).toMatchObject({ content_type: 'image/png' });
      expect((await upload(randomUUID(), png)).status).toBe(404);
      const noFile = await fetch(`${standin.url}/stock-documents/movements/${movement.id}`, { method: 'POST', body: new FormData(), headers: { Authorization: `Bearer ${token}` } });
      expect(((await noFile.json()) as { message: string }).message).toMatch(/^(FILE_REQUIRED|INVALID_MULTIPART)/);
    });
  });
});
