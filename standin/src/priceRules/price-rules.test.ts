import { randomUUID } from 'node:crypto';
import {
  applyPriceRulesToTicket,
  compilePriceRuleVersion,
  displayPriceOf,
  type PriceRulebook,
  type RuleArticle,
} from '@tarvo/caisse-core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { dayIn, nextDay, startOfDayIn } from './shop-clock.ts';

let standin: RunningStandin;
let token: string;
let base: string;

beforeEach(async () => {
  standin = await startStandin();
  token = standin.token();
  base = `/establishments/${standin.shop.establishmentId}/price-rules`;
});
afterEach(() => standin.close());

interface ArticleSketch {
  price?: number | null;
  eco?: number;
  brand?: string | null;
  gpc?: number | null;
  sizes?: { label: string; price: number | null }[];
}

function addArticle(sketch: ArticleSketch = {}): RuleArticle {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, eco_part_ttc_cents, brand, gpc_category_id, created_at, updated_at)
       VALUES (?, ?, 'consumable', 'Article', ?, 20, ?, ?, ?, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, sketch.price === undefined ? 10_000 : sketch.price, sketch.eco ?? 0, sketch.brand ?? null, sketch.gpc ?? null, at, at);
  const variants = (sketch.sizes ?? []).map((size, position) => {
    const variantId = randomUUID();
    standin.db
      .prepare('INSERT INTO product_variants (id, product_id, position, label, price_cents, created_at) VALUES (?, ?, ?, ?, ?, ?)')
      .run(variantId, id, position, size.label, size.price, at);
    return { id: variantId, price_cents: size.price };
  });
  return { id, type: 'consumable', price_cents: sketch.price === undefined ? 10_000 : sketch.price, eco_part_ttc_cents: sketch.eco ?? 0, gpc_category_id: sketch.gpc ?? null, brand: sketch.brand ?? null, variants };
}

const ladder = (effect: unknown, from = 1) => ({ measure: 'quantity', grouping: 'article', steps: [{ from, effect }] });

function ruleBody(overrides: Record<string, unknown> = {}, definition: Record<string, unknown> = {}) {
  return {
    label: 'Promo printemps',
    priority: 0,
    active: true,
    phase: 'competing',
    ...overrides,
    definition: { scope: { kind: 'catalogue' }, conditions: [], ladder: ladder({ kind: 'percent_off', params: { basisPoints: 2000 } }), ...definition },
  };
}

async function call(path: string, init: { method?: string; body?: unknown; as?: string } = {}) {
  const response = await standin.request(path, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    token: init.as ?? token,
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
  });
  const text = await response.text();
  return { status: response.status, body: (text ? JSON.parse(text) : null) as Record<string, any> };
}

const create = async (overrides: Record<string, unknown> = {}, definition: Record<string, unknown> = {}) => {
  const answer = await call(base, { body: ruleBody(overrides, definition) });
  expect(answer.status).toBe(201);
  return answer.body;
};

describe('rules and versions', () => {
  it('creates, reads and lists a rule with its current version', async () => {
    const rule = await create({ label: '  Promo printemps  ' });
    expect(rule).toMatchObject({ archived_at: null, current: { label: 'Promo printemps', priority: 0, active: true, phase: 'competing' } });
    expect((await call(`${base}/${rule.id}`)).body).toEqual(rule);
    expect((await call(base)).body).toEqual([rule]);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>, string]>([
    ['a raise offered as an offer', {}, { ladder: ladder({ kind: 'amount_increase', params: { amountCents: 100 } }) }, 'PRICE_RULE_INVALID: definition.ladder.steps.0.effect: amount_increase is not allowed in the competing phase'],
    ['two group conditions', {}, { conditions: [{ kind: 'customer_group', params: { groupId: 'a' } }, { kind: 'customer_group', params: { groupId: 'b' } }] }, 'PRICE_RULE_INVALID: definition.conditions: one customer_group condition at most'],
    ['an amount in tenths of a cent', {}, { ladder: ladder({ kind: 'amount_off', params: { amountCents: 10.5 } }) }, 'PRICE_RULE_INVALID: definition.ladder.steps.0.effect.params: amount_off params out of bounds'],
    ['an article the shop does not have', {}, { scope: { kind: 'products', productIds: ['nope'] } }, 'PRICE_RULE_TARGET_NOT_FOUND: nope'],
  ])('refuses %s', async (_, overrides, definition, message) => {
    const answer = await call(base, { body: ruleBody(overrides, definition) });
    expect(answer).toMatchObject({ status: 400, body: { message } });
  });

  it('keeps rules to those who may manage them and to the shop in the path', async () => {
    const cashier = standin.token({ sub: standin.addUser('operator', { can_view_catalogue: true }) });
    expect((await call(base, { body: ruleBody(), as: cashier })).body.message).toBe('PERMISSION_DENIED: can_manage_price_rules');
    expect((await call(base, { as: cashier })).status).toBe(200);
    expect((await call(`/establishments/${randomUUID()}/price-rules`)).body.message).toBe('ESTABLISHMENT_NOT_FOUND');
  });

  it('revises from the version the editor started from, and refuses a stale one with the current rule', async () => {
    const rule = await create();
    const revised = await call(`${base}/${rule.id}`, { method: 'PUT', body: { ...ruleBody({ label: 'Promo été' }), expected_version_id: rule.current.id } });
    expect(revised.status).toBe(200);
    expect(revised.body.current).toMatchObject({ label: 'Promo été' });
    expect(revised.body.current.id).not.toBe(rule.current.id);

    const stale = await call(`${base}/${rule.id}`, { method: 'PUT', body: { ...ruleBody({ label: 'Autre' }), expected_version_id: rule.current.id } });
    expect(stale).toMatchObject({ status: 409, body: { message: 'PRICE_RULE_CHANGED', current: revised.body } });
    const missing = await call(`${base}/${rule.id}`, { method: 'PUT', body: ruleBody() });
    expect(missing.body.message).toBe('PRICE_RULE_INVALID: expected_version_id: expected_version_id is required');
  });

  it('archives, lists by archive state, refuses edits while archived, restores and deletes', async () => {
    const kept = await create({ label: 'Gardée' });
    const rule = await create();
    const archived = await call(`${base}/${rule.id}/archive`, { body: {} });
    expect(archived.body.archived_at).toEqual(expect.any(String));
    const ids = async (filter: string) => (await call(`${base}?archived=${filter}`)).body.map((item: { id: string }) => item.id);
    expect([await ids('exclude'), await ids('only'), (await ids('include')).sort()]).toEqual([[kept.id], [rule.id], [kept.id, rule.id].sort()]);
    expect((await call(`${base}?archived=maybe`)).body.message).toBe('INVALID_ARCHIVED_FILTER: exclude, only or include');

    const edit = await call(`${base}/${rule.id}`, { method: 'PUT', body: { ...ruleBody(), expected_version_id: rule.current.id } });
    expect(edit).toMatchObject({ status: 409, body: { message: 'PRICE_RULE_ARCHIVED' } });
    expect((await call(`${base}/${rule.id}/restore`, { body: {} })).body.archived_at).toBeNull();

    expect((await call(`${base}/${rule.id}`, { method: 'DELETE' })).status).toBe(204);
    expect((await call(`${base}/${rule.id}`)).body.message).toBe('PRICE_RULE_NOT_FOUND');
    standin.db.prepare('UPDATE price_rules SET used_at = ? WHERE id = ?').run(new Date().toISOString(), kept.id);
    expect((await call(`${base}/${kept.id}`, { method: 'DELETE' })).body.message).toBe('PRICE_RULE_IN_USE');
  });

  it('tells the shop’s tills on every write', async () => {
    const publish = vi.spyOn(standin.app.services.hub, 'publish');
    const rule = await create();
    await call(`${base}/${rule.id}/archive`, { body: {} });
    expect(publish.mock.calls.map(([event]) => event.kind)).toEqual(['catalogue.changed', 'catalogue.changed']);
  });
});

describe('coverage and article actions', () => {
  it('counts the articles and sizes a scope reaches', async () => {
    addArticle({ brand: 'Velo', sizes: [{ label: 'S', price: null }, { label: 'M', price: 9_000 }] });
    addArticle({ brand: 'velo' });
    addArticle({ brand: 'Autre' });
    const answer = await call(`${base}/coverage`, { body: { scope: { kind: 'brands', brandIds: ['VELO'] } } });
    expect(answer.body).toEqual({ article_count: 2, variant_count: 2 });
    expect((await call(`${base}/coverage`, { body: { scope: { kind: 'brands', brandIds: [] } } })).body.message).toBe(
      'PRICE_RULE_INVALID: scope: a side of a scope names at least one target',
    );
  });

  it('puts one article into or out of a rule and writes a new version each time', async () => {
    const first = addArticle();
    const second = addArticle();
    const rule = await create({}, { scope: { kind: 'products', productIds: [first.id] } });
    const act = (action: string, product = second.id) => call(`${base}/${rule.id}/articles/${product}/${action}`, { body: {} });
    const scopes: unknown[] = [];
    for (const action of ['apply', 'exclude', 'reinclude', 'apply', 'remove']) {
      const answer = await act(action);
      expect(answer.status).toBe(200);
      scopes.push(answer.body.current.definition.scope);
    }
    expect(scopes).toEqual([
      { kind: 'targets', include: { productIds: [first.id, second.id] } },
      { kind: 'targets', include: { productIds: [first.id] }, exclude: { productIds: [second.id] } },
      { kind: 'targets', include: { productIds: [first.id] } },
      { kind: 'targets', include: { productIds: [first.id, second.id] } },
      { kind: 'targets', include: { productIds: [first.id] } },
    ]);
    expect((await act('remove', first.id)).body.message).toBe('PRICE_RULE_SCOPE_EMPTY');
    expect((await act('shuffle')).body.message).toBe('PRICE_RULE_ACTION_INVALID: apply, exclude, remove or reinclude');
    expect((await act('apply', randomUUID())).body.message).toMatch(/^PRICE_RULE_TARGET_NOT_FOUND/);
    const versions = standin.db.prepare('SELECT COUNT(*) AS n FROM price_rule_versions WHERE rule_id = ?').get(rule.id) as { n: number };
    expect(versions.n).toBe(6);
  });

  it('reaches the articles classified under a family of the classification', async () => {
    addArticle({ gpc: 1026 });
    addArticle({ gpc: 4571 });
    addArticle({ gpc: null });
    const count = async (gpcCategoryIds: number[]) => (await call(`${base}/coverage`, { body: { scope: { kind: 'categories', gpcCategoryIds } } })).body.article_count;
    // The cycles family holds both bricks, its bikes class only one; a brick stands for itself.
    expect([await count([91_000_001]), await count([92_000_001]), await count([4571])]).toEqual([2, 1, 1]);
  });

  it('refuses to apply a rule to an article its exclusions reach through the brand, and edits nothing on an archived rule', async () => {
    const article = addArticle({ brand: 'Velo' });
    const rule = await create({}, { scope: { kind: 'catalogue', exclude: { brandIds: ['velo'], productIds: [article.id] } } });
    const apply = () => call(`${base}/${rule.id}/articles/${article.id}/apply`, { body: {} });
    expect(await apply()).toMatchObject({ status: 409, body: { message: 'PRICE_RULE_ARTICLE_EXCLUDED' } });
    await call(`${base}/${rule.id}/archive`, { body: {} });
    expect((await apply()).body.message).toBe('PRICE_RULE_ARCHIVED');
    expect((await call(`${base}/${randomUUID()}/articles/${article.id}/apply`, { body: {} })).body.message).toBe('PRICE_RULE_NOT_FOUND');
  });
});

describe('the active rulebook', () => {
  it('compiles the current versions with the shared engine and gives the day, the time and the references', async () => {
    const sized = addArticle({ sizes: [{ label: 'S', price: null }, { label: 'L', price: 12_000 }] });
    const offer = await create({ label: 'Promo' });
    const broken = await create({ label: 'En pause', active: false });
    await create({ label: 'Archivée' }).then((rule) => call(`${base}/${rule.id}/archive`, { body: {} }));

    const { body: rulebook } = await call(`${base}/active`);
    const record = (rule: Record<string, any>) => ({ ruleId: rule.id, versionId: rule.current.id, label: rule.current.label, priority: 0, active: rule.current.active, phase: 'competing', definition: rule.current.definition });
    const expected = [offer, broken].map((rule) => compilePriceRuleVersion(record(rule), (id) => [id]));
    expect(rulebook.versions).toEqual(expect.arrayContaining(expected));
    expect(rulebook.versions).toHaveLength(2);
    expect(rulebook.business_day).toBe(dayIn(new Date(rulebook.server_time), 'Europe/Paris'));
    expect(Math.abs(Date.parse(rulebook.server_time) - Date.now())).toBeLessThan(60_000);
    expect(rulebook.next_change_at).toBeNull();
    expect(rulebook.references).toEqual(
      expect.arrayContaining([
        { product_id: sized.id, variant_id: sized.variants[0]!.id, version_id: offer.current.id, reference_unit_ttc_cents: 10_000 },
        { product_id: sized.id, variant_id: sized.variants[1]!.id, version_id: offer.current.id, reference_unit_ttc_cents: 12_000 },
      ]),
    );
  });

  it('names the start of the next day a window opens or closes in the shop’s time zone', async () => {
    const today = (await call(`${base}/active`)).body.business_day as string;
    const tomorrow = nextDay(today);
    await create({}, { conditions: [{ kind: 'date_window', params: { from: nextDay(tomorrow) } }] });
    await create({}, { conditions: [{ kind: 'date_window', params: { from: null, to: today } }] });
    expect((await call(`${base}/active`)).body.next_change_at).toBe(startOfDayIn(tomorrow, 'Europe/Paris').toISOString());
  });

  it('prices ticket lines and catalogue tiles from what it answers', async () => {
    const bike = addArticle({ price: 50_000, eco: 150, brand: 'Velo' });
    const tube = addArticle({ price: 800 });
    await create({ label: 'Hausse vélos', phase: 'base', priority: 5 }, { scope: { kind: 'brands', brandIds: ['velo'] }, ladder: ladder({ kind: 'percent_increase', params: { basisPoints: 1000 } }) });
    await create({ label: '3 chambres à air' }, { scope: { kind: 'products', productIds: [tube.id] }, ladder: ladder({ kind: 'set_unit_price', params: { unitTtcCents: 600 } }, 3) });
    const rulebook = (await call(`${base}/active`)).body as PriceRulebook;

    const articles = [bike, tube];
    const articleOf = (id: string) => articles.find((article) => article.id === id) ?? null;
    const lines = applyPriceRulesToTicket({
      lines: [
        { product: bike, quantity: 1, unit_ttc_cents: 50_000 },
        { product: tube, quantity: 2, unit_ttc_cents: 800 },
      ],
      rulebook,
      customer: null,
      currency: 'EUR',
      articleOf,
    });
    expect(lines).toMatchObject([
      { unit_ttc_cents: 150 + 54_835, rulePrice: { label: 'Hausse vélos', listUnitTtcCents: 50_000 }, nudge: null },
      { unit_ttc_cents: 800, rulePrice: null, nudge: { missing: 1, unitTtcCents: 600, step: { kind: 'price', value: 600 } } },
    ]);
    expect(displayPriceOf(bike, { rulebook, currency: 'EUR', articleOf })).toMatchObject({ unitTtcCents: 54_985, from: false, label: 'Hausse vélos' });
  });
});
