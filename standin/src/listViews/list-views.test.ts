import { randomUUID } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { insertRecord } from '../resources/resource.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let owner: string;
let operator: string;
let shop: string;

beforeEach(async () => {
  standin = await startStandin();
  owner = standin.token();
  operator = standin.token({ sub: standin.addUser('operator') });
  shop = `/establishments/${standin.shop.establishmentId}`;
});
afterEach(() => standin.close());

const columns = { v: 1, order: ['ref', 'name'], hidden: [] };
const def = (query: Record<string, string> = {}) => ({ v: 1, query, columns });

async function call(method: string, path: string, token: string, body?: unknown) {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as Record<string, unknown>) : null };
}

async function create(kind: 'shared' | 'personal', name: string, token = owner, list = 'products') {
  const answer = await call('POST', `${shop}/saved-views/${list}/${kind}`, token, { name, def: def({ q: name }) });
  expect(answer.status).toBe(201);
  return answer.body as { id: string; name: string; position: number };
}

const names = async (token: string, list = 'products') =>
  ((await call('GET', `${shop}/saved-views/${list}`, token)).body!.views as { name: string; kind: string }[]).map((view) => `${view.kind}:${view.name}`);

const codeOf = (answer: { body: Record<string, unknown> | null }) => String(answer.body?.message).split(':')[0];

describe('column preferences', () => {
  test('kept per list and user, and read back as written', async () => {
    const pref = { v: 1, order: ['name', 'ref'], hidden: ['note'], widths: { name: 240 } };
    expect((await call('GET', `${shop}/list-prefs/products`, owner)).body).toEqual({ pref: null });
    expect((await call('PUT', `${shop}/list-prefs/products`, owner, pref)).body).toEqual({ pref });
    expect((await call('PUT', `${shop}/list-prefs/products`, owner, { ...pref, hidden: [] })).body).toEqual({ pref: { ...pref, hidden: [] } });
    expect((await call('GET', `${shop}/list-prefs/products`, owner)).body).toEqual({ pref: { ...pref, hidden: [] } });
    expect((await call('GET', `${shop}/list-prefs/stock_movements`, owner)).body).toEqual({ pref: null });
    expect((await call('GET', `${shop}/list-prefs/products`, operator)).body).toEqual({ pref: null });
  });

  test.for<[string, string, unknown, number, string]>([
    ['another version', '/list-prefs/products', { v: 2, order: [], hidden: [] }, 400, 'INVALID_LIST_PREF'],
    ['a width that is no whole pixel count', '/list-prefs/products', { v: 1, order: [], hidden: [], widths: { name: 12.5 } }, 400, 'INVALID_LIST_PREF'],
    ['an unknown field', '/list-prefs/products', { v: 1, order: [], hidden: [], sort: 'name' }, 400, 'INVALID_LIST_PREF'],
    ['an unknown list', '/list-prefs/articles', { v: 1, order: [], hidden: [] }, 404, 'LIST_NOT_FOUND'],
  ])('refuses %s', async ([, path, body, status, code]) => {
    const answer = await call('PUT', `${shop}${path}`, owner, body);
    expect([answer.status, codeOf(answer)]).toEqual([status, code]);
  });
});

describe('saved views', () => {
  test('shared views first, then the caller’s own personal ones, each by position', async () => {
    await create('personal', 'Mes vélos');
    await create('shared', 'Ruptures');
    await create('shared', 'Promotions');
    await create('personal', 'À commander', operator);
    expect(await names(owner)).toEqual(['shared:Ruptures', 'shared:Promotions', 'personal:Mes vélos']);
    expect(await names(operator)).toEqual(['shared:Ruptures', 'shared:Promotions', 'personal:À commander']);
  });

  test('a view holds its name, kind, position and definition, and a change of either is kept', async () => {
    const view = await create('personal', 'Vélos');
    const renamed = await call('PATCH', `${shop}/saved-views/personal/${view.id}`, owner, { name: '  Vélos électriques ' });
    expect(renamed.body).toMatchObject({ id: view.id, kind: 'personal', name: 'Vélos électriques', position: 0, def: def({ q: 'Vélos' }) });
    await call('PATCH', `${shop}/saved-views/personal/${view.id}`, owner, { def: def({ q: 'vae', period: 'this-month' }) });
    const [stored] = (await call('GET', `${shop}/saved-views/products`, owner)).body!.views as { name: string; def: unknown }[];
    expect(stored).toMatchObject({ name: 'Vélos électriques', def: def({ q: 'vae', period: 'this-month' }) });
  });

  test('names are unique among the views of one kind, whatever the case and spaces', async () => {
    const first = await create('personal', 'Ruptures');
    const other = await create('personal', 'Promotions');
    const taken = await call('POST', `${shop}/saved-views/products/personal`, owner, { name: ' ruptures ', def: def() });
    expect([taken.status, codeOf(taken)]).toEqual([409, 'SAVED_VIEW_NAME_TAKEN']);
    const renamed = await call('PATCH', `${shop}/saved-views/personal/${other.id}`, owner, { name: 'RUPTURES' });
    expect([renamed.status, codeOf(renamed)]).toEqual([409, 'SAVED_VIEW_NAME_TAKEN']);
    // Its own name again, a shared view of that name, and another list are free.
    expect((await call('PATCH', `${shop}/saved-views/personal/${first.id}`, owner, { name: 'Ruptures' })).status).toBe(200);
    await create('shared', 'Ruptures');
    await create('personal', 'Ruptures', owner, 'customers');
  });

  test('a list holds 20 personal views a user, shared ones counted apart', async () => {
    for (let index = 0; index < 20; index += 1) await create('personal', `Vue ${index + 1}`);
    const over = await call('POST', `${shop}/saved-views/products/personal`, owner, { name: 'Vue 21', def: def() });
    expect([over.status, codeOf(over)]).toEqual([409, 'SAVED_VIEW_LIMIT_REACHED']);
    await create('shared', 'Commune');
    await create('personal', 'Vue 1', operator);
  });

  test.for<[string, unknown, string]>([
    ['an empty name', { name: '   ', def: def() }, 'INVALID_SAVED_VIEW_NAME'],
    ['a name over 60 characters', { name: 'x'.repeat(61), def: def() }, 'INVALID_SAVED_VIEW_NAME'],
    ['a definition of another version', { name: 'Vue', def: { ...def(), v: 2 } }, 'INVALID_SAVED_VIEW_DEF'],
    ['a query value that is not text', { name: 'Vue', def: { ...def(), query: { page: 2 } } }, 'INVALID_SAVED_VIEW_DEF'],
  ])('refuses %s', async ([, body, code]) => {
    const answer = await call('POST', `${shop}/saved-views/products/personal`, owner, body);
    expect([answer.status, codeOf(answer)]).toEqual([400, code]);
  });

  test('lists without views, unknown lists and kinds are not found', async () => {
    for (const path of ['/saved-views/closures', '/saved-views/articles']) {
      expect(codeOf(await call('GET', `${shop}${path}`, owner))).toBe('LIST_NOT_FOUND');
    }
    expect(codeOf(await call('POST', `${shop}/saved-views/products/public`, owner, { name: 'Vue', def: def() }))).toBe('SAVED_VIEW_KIND_NOT_FOUND');
  });
});

describe('rights and shops', () => {
  test('an operator manages its own personal views, never shared ones nor another user’s', async () => {
    const shared = await create('shared', 'Ruptures');
    const ownersOwn = await create('personal', 'Mes vélos');
    const mine = await create('personal', 'Les miens', operator);
    const attempts: [string, string, unknown, number, string][] = [
      ['POST', `${shop}/saved-views/products/shared`, { name: 'Partagée', def: def() }, 403, 'SAVED_VIEW_FORBIDDEN'],
      ['PATCH', `${shop}/saved-views/shared/${shared.id}`, { def: def({ q: 'x' }) }, 403, 'SAVED_VIEW_FORBIDDEN'],
      ['DELETE', `${shop}/saved-views/shared/${shared.id}`, undefined, 403, 'SAVED_VIEW_FORBIDDEN'],
      ['PUT', `${shop}/saved-views/products/shared/order`, { ids: [shared.id] }, 403, 'SAVED_VIEW_FORBIDDEN'],
      ['PATCH', `${shop}/saved-views/personal/${ownersOwn.id}`, { name: 'À moi' }, 404, 'SAVED_VIEW_NOT_FOUND'],
      ['DELETE', `${shop}/saved-views/personal/${ownersOwn.id}`, undefined, 404, 'SAVED_VIEW_NOT_FOUND'],
      // The kind in the path must be the view's.
      ['PATCH', `${shop}/saved-views/personal/${shared.id}`, { name: 'x' }, 404, 'SAVED_VIEW_NOT_FOUND'],
    ];
    for (const [method, path, body, status, code] of attempts) {
      const answer = await call(method, path, operator, body);
      expect([method, path, answer.status, codeOf(answer)]).toEqual([method, path, status, code]);
    }
    expect((await call('PATCH', `${shop}/saved-views/personal/${mine.id}`, operator, { name: 'Les miens 2' })).status).toBe(200);
    expect((await call('DELETE', `${shop}/saved-views/personal/${mine.id}`, operator)).status).toBe(204);
    expect(await names(owner)).toEqual(['shared:Ruptures', 'personal:Mes vélos']);
  });

  test('a view or a path of another shop is not found', async () => {
    const otherShop = randomUUID();
    const at = new Date().toISOString();
    const company = standin.db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(standin.shop.establishmentId) as { company_id: string };
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES (?, ?, 'Autre', 'EUR', 'fr', 'FR', ?)")
      .run(otherShop, company.company_id, at);
    const foreign = insertRecord(standin.db, 'saved_view', otherShop, { list_id: 'products', kind: 'shared', user_id: standin.shop.ownerId, name: 'Ailleurs', position: 0, def: def() }, at);
    expect(codeOf(await call('PATCH', `${shop}/saved-views/shared/${foreign}`, owner, { name: 'Ici' }))).toBe('SAVED_VIEW_NOT_FOUND');
    expect(codeOf(await call('DELETE', `${shop}/saved-views/shared/${foreign}`, owner))).toBe('SAVED_VIEW_NOT_FOUND');
    expect(codeOf(await call('GET', `/establishments/${otherShop}/saved-views/products`, owner))).toBe('ESTABLISHMENT_NOT_FOUND');
    expect(codeOf(await call('PUT', `/establishments/${otherShop}/list-prefs/products`, owner, columns))).toBe('ESTABLISHMENT_NOT_FOUND');
    expect(await names(owner)).toEqual([]);
  });
});

describe('order', () => {
  test('a new order of one kind is kept and the other kind is untouched', async () => {
    const [a, b, c] = [await create('shared', 'A'), await create('shared', 'B'), await create('shared', 'C')];
    await create('personal', 'P');
    const answer = await call('PUT', `${shop}/saved-views/products/shared/order`, owner, { ids: [c.id, a.id, b.id] });
    expect(answer.status).toBe(200);
    expect((answer.body!.views as { name: string }[]).map((view) => view.name)).toEqual(['C', 'A', 'B', 'P']);
    expect(await names(owner)).toEqual(['shared:C', 'shared:A', 'shared:B', 'personal:P']);
  });

  test('an order that does not name exactly the current views is stale', async () => {
    const [a, b] = [await create('personal', 'A'), await create('personal', 'B')];
    const shared = await create('shared', 'S');
    for (const ids of [[a.id], [a.id, b.id, shared.id], [a.id, a.id], [a.id, randomUUID()]]) {
      const answer = await call('PUT', `${shop}/saved-views/products/personal/order`, owner, { ids });
      expect([ids, answer.status, codeOf(answer)]).toEqual([ids, 409, 'SAVED_VIEW_ORDER_STALE']);
    }
    expect(await names(owner)).toEqual(['shared:S', 'personal:A', 'personal:B']);
  });
});
