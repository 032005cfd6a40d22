import { searchClassification, templateBrickIds, type ClassificationNode } from '@tarvo/caisse-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type RunningStandin } from '../../testing/fixture.ts';
import { tradesOf } from './routes.ts';
import { suggestBrand, suggestClassification } from './suggest.ts';
import { classificationNodes, leafIdsOfClassification } from './tree.ts';
import { SERVICE_SHELVES, TREE, TREE_LOCALES } from './tree-data.ts';

describe('the hand-made tree', () => {
  const french = classificationNodes('fr', []);

  it('holds every brick the starter catalogues name, as a leaf under a family and a class', () => {
    const leaves = new Map(french.filter((node) => node.is_leaf).map((node) => [node.id, node]));
    const missing = templateBrickIds().filter((id) => !leaves.has(id));
    expect(missing).toEqual([]);
    for (const id of templateBrickIds()) expect(leaves.get(id)!.depth).toBe(3);
  });

  it('gives every node one id and a name in each of the eight languages', () => {
    expect(new Set(french.map((node) => node.id)).size).toBe(french.length);
    const named = [
      ...TREE.flatMap((family) => [family.names, ...family.classes.flatMap((group) => [group.names, ...group.bricks.flatMap((brick) => [brick.names, brick.aliases ?? null])])]),
      ...SERVICE_SHELVES.map((shelf) => shelf.names),
    ].filter((names): names is string => names !== null);
    for (const names of named) {
      const parts = names.split('|');
      expect(parts, names).toHaveLength(TREE_LOCALES.length);
      expect(parts.every((part) => part.trim() !== '' && !part.includes(' > ')), names).toBe(true);
    }
    expect(new Set(TREE.flatMap((family) => family.classes.map((group) => group.shelf))).size).toBe(TREE.flatMap((family) => family.classes).length);
  });

  it('favours and shelves the branches of the shop’s trades', () => {
    const bike = classificationNodes('fr', ['bike']);
    const helmet = (nodes: ClassificationNode[]) => nodes.find((node) => node.id === 1029)!;
    const skis = (nodes: ClassificationNode[]) => nodes.find((node) => node.id === 1158)!;
    const sunscreen = (nodes: ClassificationNode[]) => nodes.find((node) => node.id === 2844)!;
    expect([helmet(bike).preferred, helmet(bike).category_code]).toEqual([true, 'cycling_protection']);
    expect([skis(bike).preferred, skis(bike).category_code]).toEqual([false, null]);
    expect([sunscreen(bike).preferred, sunscreen(bike).category_code]).toEqual([false, 'skin_care']);
    expect(skis(french).category_code).toBe('snow_gear');
    expect(helmet(classificationNodes('de', ['bike'])).path).toBe('Radsport > Radschutz > Fahrradhelme');
  });

  it('resolves a family, a class or a brick to its bricks', () => {
    expect(leafIdsOfClassification(92_000_004)).toEqual([1029]);
    expect(leafIdsOfClassification(91_000_006)).toEqual([2844, 543573, 2984]);
    expect(leafIdsOfClassification(1158)).toEqual([1158]);
    expect(leafIdsOfClassification(1)).toEqual([]);
  });

  it('lets the picker find bricks by name and alias in the shop’s language', () => {
    const search = (query: string, locale: 'fr' | 'en' = 'fr') => searchClassification(classificationNodes(locale, ['bike']), query).leaves[0]?.node.id;
    expect(search('casque velo')).toBe(1029);
    expect(search('VTT')).toBe(1026);
    expect(search('chambre air')).toBe(4572);
    expect(search('inner tube', 'en')).toBe(4572);
  });
});

describe('proposals', () => {
  const tree = classificationNodes('fr', ['bike']);

  it.each([
    ['Casque urbain adulte', 'found', [1029, 1161, 499687]],
    ['Chaîne 11 vitesses', 'found', [4587]],
    ['Antivol U', 'found', [1027]],
    ['Pneu route 700x25', 'found', [4571]],
    ['Xyzzy', 'nothing', []],
    ['de la 12', 'unclear_name', []],
  ])('classifies %j as %j', (name, status, ids) => {
    const suggestion = suggestClassification(tree, name);
    expect(suggestion.status).toBe(status);
    expect(suggestion.candidates.map((candidate) => candidate.gpc_category_id)).toEqual(ids);
  });

  it('names the class of a name too vague to choose a brick from', () => {
    const vague = suggestClassification(tree, 'Accessoire vélo');
    expect(vague.status).toBe('unclear_name');
    expect(vague.family).toMatchObject({ path: 'Cycles > Accessoires de vélo' });
    const node = (id: number, path: string, is_leaf = true): ClassificationNode => ({
      id, path, depth: path.split(' > ').length, is_leaf, preferred: false, aliases: null, category_code: null,
    });
    const hands = [node(1, 'Mode', false), node(2, 'Mode > Mains', false), ...['rouges', 'bleus', 'verts', 'noirs'].map((colour, i) => node(10 + i, `Mode > Mains > Gants ${colour}`))];
    expect(suggestClassification(hands, 'Gants')).toEqual({ status: 'unclear_name', candidates: [], family: { id: 2, path: 'Mode > Mains' } });
  });

  it('offers the favoured brick first and its shelf', () => {
    expect(suggestClassification(tree, 'casque').candidates[0]).toMatchObject({ gpc_category_id: 1029, category_code: 'cycling_protection' });
  });

  it.each([
    [['Abus', 'Kryptonite'], 'Antivol ABUS Granit', 'Abus'],
    [['Abus'], 'Antivol Abusif', null],
    [['Rock Machine', 'Rock'], 'VTT Rock Machine 29', 'Rock Machine'],
    [[], 'Casque Giro', null],
  ])('among %j finds the brand of %j: %j', (brands, name, brand) => {
    expect(suggestBrand(brands, name)).toBe(brand);
  });
});

describe('routes', () => {
  let standin: RunningStandin;
  beforeAll(async () => {
    standin = await startStandin();
  });
  afterAll(() => standin.close());

  const call = async (path: string, init: RequestInit & { token?: string } = {}) => {
    const answer = await standin.request(path, { token: standin.token(), ...init });
    return [answer.status, (await answer.json()) as Record<string, unknown>] as const;
  };

  it('keeps the trades: at least one, each once, owners only', async () => {
    expect(await call('/establishments/me/trades')).toEqual([200, { trades: [] }]);
    const empty = await call('/establishments/me/trades', { method: 'PUT', body: JSON.stringify({ trades: [] }) });
    expect(empty).toEqual([400, expect.objectContaining({ message: 'TRADES_REQUIRED: trades' })]);
    const unknown = await call('/establishments/me/trades', { method: 'PUT', body: JSON.stringify({ trades: ['bike', 'rockets'] }) });
    expect(unknown[0]).toBe(400);
    expect(unknown[1]).toMatchObject({ message: expect.stringMatching(/^INVALID_TRADE/) });
    expect(await call('/establishments/me/trades', { method: 'PUT', body: JSON.stringify({ trades: ['bike', 'workshop', 'bike'] }) })).toEqual([
      200, { trades: ['bike', 'workshop'] },
    ]);
    expect(await call('/establishments/me/trades')).toEqual([200, { trades: ['bike', 'workshop'] }]);
    const operator = standin.addUser('operator', { can_sell: true });
    const refused = await call('/establishments/me/trades', { method: 'PUT', token: standin.token({ sub: operator }), body: JSON.stringify({ trades: ['ski'] }) });
    expect(refused[0]).toBe(403);
  });

  it('serves the tree in the asked language and the shelves the trades call for', async () => {
    const [status, nodes] = (await call('/categories/gpc?locale=en')) as unknown as [number, ClassificationNode[]];
    expect(status).toBe(200);
    expect(nodes.find((node) => node.id === 1029)).toEqual({
      id: 1029, path: 'Cycling > Cycling protection > Bicycle helmets', depth: 3, is_leaf: true, preferred: true, aliases: null, category_code: 'cycling_protection',
    });
    expect((await call('/categories/gpc?locale=xx'))[0]).toBe(400);
    const [, shelves] = (await call('/categories')) as unknown as [number, { code: string; kind: string; label: string; group_code: string }[]];
    expect(shelves.map((shelf) => shelf.code)).toContain('bikes');
    expect(shelves.map((shelf) => shelf.code)).not.toContain('snow_gear');
    expect(shelves.find((shelf) => shelf.code === 'repair_labour')).toEqual({ code: 'repair_labour', group_code: 'services', kind: 'service', label: 'Main-d’œuvre de réparation' });
  });

  it('shelves an article by its brick, and names the shelf even outside the shop\'s trades', async () => {
    const body = { type: 'consumable', name: 'Skis de randonnée', price_cents: 45_000, vat_rate: 20, gpc_category_id: 1158, category_code: 'bikes' };
    const [status, article] = (await call('/products', { method: 'POST', body: JSON.stringify(body) })) as unknown as [number, { category_code: string }];
    expect(status).toBe(201);
    expect(article.category_code).toBe('snow_gear');
    const [, shelves] = (await call('/categories')) as unknown as [number, { code: string }[]];
    expect(shelves.map((shelf) => shelf.code)).toContain('snow_gear');
  });

  it('proposes bricks and brands for names, and refuses bad bodies', async () => {
    expect(await call('/categories/gpc/suggest', { method: 'POST', body: JSON.stringify({ name: 'Chambre à air 700x28' }) })).toEqual([
      200, { status: 'found', candidates: [{ gpc_category_id: 4572, path: 'Cycles > Pièces de vélo > Chambres à air de vélo', category_code: 'bike_parts' }], family: null },
    ]);
    expect((await call('/categories/gpc/suggest', { method: 'POST', body: JSON.stringify({ name: '' }) }))[1]).toMatchObject({ message: 'INVALID_NAME: name' });
    const [, suggestion] = await call('/products/suggest?locale=fr', {
      method: 'POST',
      body: JSON.stringify({ name: 'Zorglub 3000', source_name: 'Gourde isotherme 750 ml', fields: ['brand', 'classification'] }),
    });
    expect(suggestion).toMatchObject({ brand: { status: 'nothing', brand: null }, classification: { status: 'found', candidates: [{ gpc_category_id: 3435 }] } });
    const [, brandOnly] = await call('/products/suggest', { method: 'POST', body: JSON.stringify({ name: 'Pompe', fields: ['brand'] }) });
    expect(brandOnly).toEqual({ brand: { status: 'nothing', brand: null } });
    expect((await call('/products/suggest', { method: 'POST', body: JSON.stringify({ name: 'Pompe', fields: [] }) }))[0]).toBe(400);
  });
});

describe('training', () => {
  it('lets a training twin practise with its real shop’s trades until it is given its own', async () => {
    const standin = await startStandin();
    try {
      const { establishmentId } = standin.shop;
      const twin = crypto.randomUUID();
      standin.db
        .prepare(
          `INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at, training_twin_of)
           SELECT ?, company_id, 'Boutique test (formation)', currency, locale, legal_country_code, created_at, id FROM establishments WHERE id = ?`,
        )
        .run(twin, establishmentId);
      standin.db.prepare("UPDATE establishments SET trades = '[\"ski\"]' WHERE id = ?").run(establishmentId);
      expect(tradesOf(standin.db, twin)).toEqual(['ski']);
      standin.db.prepare("UPDATE establishments SET trades = '[\"surf\"]' WHERE id = ?").run(twin);
      expect([tradesOf(standin.db, twin), tradesOf(standin.db, establishmentId)]).toEqual([['surf'], ['ski']]);
    } finally {
      await standin.close();
    }
  });
});
