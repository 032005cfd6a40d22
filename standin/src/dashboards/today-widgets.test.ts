import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let owner: string;
let operator: string;

beforeEach(async () => {
  standin = await startStandin();
  owner = standin.token();
  operator = standin.token({ sub: standin.addUser('operator') });
});
afterEach(() => standin.close());

async function call(method: string, token: string, body?: unknown) {
  const response = await standin.request('/dashboards/today/widgets', { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

async function savedView(kind: 'shared' | 'personal', name: string, token = owner) {
  const response = await standin.request(`/establishments/${standin.shop.establishmentId}/saved-views/products/${kind}`, {
    method: 'POST',
    token,
    body: JSON.stringify({ name, def: { v: 1, query: { q: name }, columns: { v: 1, order: ['name'], hidden: [] } } }),
  });
  return ((await response.json()) as { id: string }).id;
}

const view = (id: string) => ({ def: { kind: 'saved_view', view_id: id } });
const metric = (measure: string) => ({ def: { kind: 'metric', measure, window: 'today', compare: 'none' } });
const codeOf = (answer: { body: Record<string, unknown> }) => String(answer.body.message).split(':')[0];
type Widget = { def: Record<string, string>; layout: unknown; position: number; unavailable: string | null; view?: { name: string } };
const widgetsOf = (answer: { body: Record<string, unknown> }) => answer.body.widgets as Widget[];

describe('the today dashboard', () => {
  test('reads as the default until the shop arranges its own, then as stored, layouts as sent', async () => {
    const first = await call('GET', owner);
    expect(first.body.is_default).toBe(true);
    expect(widgetsOf(first).map((widget) => widget.def.measure)).toEqual(['revenue', 'tickets', 'average_basket']);

    const id = await savedView('shared', 'Pneus');
    const layout = { x: 2, y: 0, w: 4, h: 2 };
    const put = await call('PUT', owner, { widgets: [{ ...view(id), layout }, metric('tickets')] });
    expect(put.status).toBe(200);
    const read = await call('GET', owner);
    expect(read.body.is_default).toBe(false);
    expect(widgetsOf(read)).toEqual([
      { def: { kind: 'saved_view', view_id: id }, layout, position: 0, unavailable: null, view: { name: 'Pneus', list_id: 'products' } },
      { ...metric('tickets'), layout: null, position: 1, unavailable: null },
    ]);
  });

  test('tells each viewer what they cannot be shown: another’s personal view, a deleted one, figures without the right', async () => {
    const personal = await savedView('personal', 'Mes pneus');
    const gone = await savedView('shared', 'Ancienne');
    await call('PUT', owner, { widgets: [view(personal), view(gone), metric('revenue')] });
    await standin.request(`/establishments/${standin.shop.establishmentId}/saved-views/shared/${gone}`, { method: 'DELETE', token: owner });
    expect(widgetsOf(await call('GET', owner)).map((widget) => widget.unavailable)).toEqual([null, 'SAVED_VIEW_NOT_FOUND', null]);
    expect(widgetsOf(await call('GET', operator)).map((widget) => widget.unavailable)).toEqual(['SAVED_VIEW_NOT_FOUND', 'SAVED_VIEW_NOT_FOUND', 'PERMISSION_DENIED']);
    // A deleted view the list already held may be sent back; it stays until someone takes it off.
    expect((await call('PUT', owner, { widgets: [view(gone), view(personal)] })).status).toBe(200);
  });

  test.for<[string, () => Promise<unknown[]>, number, string]>([
    ['a thirteenth widget', async () => [...Array.from({ length: 12 }, (_, index) => view(`v${index}`)), metric('revenue')], 400, 'TODAY_WIDGET_LIMIT_REACHED'],
    ['the same widget twice', async () => [metric('revenue'), metric('revenue')], 400, 'DUPLICATE_WIDGET'],
    ['a view that is not the shop’s', async () => [view('not-a-view')], 404, 'SAVED_VIEW_NOT_FOUND'],
    ['a measure it does not know', async () => [metric('weather')], 400, 'INVALID_WIDGET_DEF'],
  ])('refuses %s and keeps what it had', async ([, widgets, status, code]) => {
    const answer = await call('PUT', owner, { widgets: await widgets() });
    expect([answer.status, codeOf(answer)]).toEqual([status, code]);
    expect((await call('GET', owner)).body.is_default).toBe(true);
  });
});
