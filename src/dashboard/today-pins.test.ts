import { beforeEach, describe, expect, test } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import type { SentWidget } from './today-widgets.api.ts';

// Pinning and re-pointing against a real stand-in on loopback; the port counts what is written.
const standin = await serveStandinForFile();
const owner = standin.token();
sessionStorage.setItem('jwt', owner);
const { adopt } = await import('../services/session.service.ts');
adopt(owner, 'fr');
const { fetchTodayWidgets, putTodayWidgets } = await import('./today-widgets.api.ts');
const { pinSavedView, replaceSavedView } = await import('./today-pins.ts');

let sent: (readonly SentWidget[])[] = [];
const port = {
  fetch: fetchTodayWidgets,
  put: (widgets: readonly SentWidget[]) => {
    sent.push(widgets);
    return putTodayWidgets(widgets);
  },
};

const shop = `/establishments/${standin.shop.establishmentId}`;
async function savedView(name: string) {
  const reply = await standin.request(`${shop}/saved-views/products/shared`, {
    method: 'POST',
    token: owner,
    body: JSON.stringify({ name, def: { v: 1, query: { q: name }, columns: { v: 1, order: ['name'], hidden: [] } } }),
  });
  return ((await reply.json()) as { id: string }).id;
}
const viewWidget = (id: string, layout: SentWidget['layout'] = null) => ({ def: { kind: 'saved_view' as const, view_id: id }, layout });
const arrange = (widgets: SentWidget[]) => putTodayWidgets(widgets);
const storedDefs = async () => (await fetchTodayWidgets()).widgets.map((widget) => (widget.def.kind === 'saved_view' ? widget.def.view_id : widget.def.measure));
let serial = 0;
const fresh = () => savedView(`Vue ${(serial += 1)}`);

beforeEach(async () => {
  sent = [];
  standin.db.prepare("DELETE FROM records WHERE family IN ('today_dashboard', 'saved_view')").run();
});

describe('pinning a saved view', () => {
  test('appends it to the default dashboard, then answers already for the same view', async () => {
    const id = await fresh();
    expect(await pinSavedView(port, id, false)).toBe('pinned');
    expect(await storedDefs()).toEqual(['revenue', 'tickets', 'average_basket', id]);
    expect(await pinSavedView(port, id, false)).toBe('already');
    expect(sent).toHaveLength(1);
  });

  test('a thirteenth widget is refused as limit and nothing is sent', async () => {
    await arrange(await Promise.all(Array.from({ length: 12 }, async () => viewWidget(await fresh()))));
    expect(await pinSavedView(port, await fresh(), false)).toBe('limit');
    expect(sent).toEqual([]);
  });

  test('a default dashboard drops what the viewer cannot be shown from the list it sends back', async () => {
    // An operator without the statistics right cannot be shown the default's figures.
    const operator = standin.token({ sub: standin.addUser('operator') });
    adopt(operator, 'fr');
    sessionStorage.setItem('jwt', operator);
    try {
      const id = await fresh();
      expect(await pinSavedView(port, id, false)).toBe('pinned');
      expect(sent).toEqual([[{ def: { kind: 'saved_view', view_id: id } }]]);
    } finally {
      adopt(owner, 'fr');
      sessionStorage.setItem('jwt', owner);
    }
  });

  test('training refuses as failed and sends nothing; a refused write is failed too', async () => {
    expect(await pinSavedView(port, await fresh(), true)).toBe('failed');
    expect(sent).toEqual([]);
    expect(await pinSavedView(port, 'not-a-view', false)).toBe('failed');
    expect((await fetchTodayWidgets()).is_default).toBe(true);
  });
});

describe('replacing a pinned view by its successor', () => {
  test('the new view takes the old one’s place and layout', async () => {
    const [first, old, next] = [await fresh(), await fresh(), await fresh()];
    await arrange([viewWidget(first), viewWidget(old, { x: 4, y: 1 })]);
    expect(await replaceSavedView(port, old, next, false)).toBe(true);
    expect((await fetchTodayWidgets()).widgets.map(({ def, layout }) => ({ def, layout }))).toEqual([viewWidget(first), viewWidget(next, { x: 4, y: 1 })]);
  });

  test('a successor already pinned elsewhere only removes the old one; an old view not pinned changes nothing', async () => {
    const [old, next, other] = [await fresh(), await fresh(), await fresh()];
    await arrange([viewWidget(next), viewWidget(old)]);
    expect(await replaceSavedView(port, old, next, false)).toBe(true);
    expect(await storedDefs()).toEqual([next]);
    expect(await replaceSavedView(port, other, old, false)).toBe(false);
    expect(sent).toHaveLength(1);
  });

  test('training sends nothing', async () => {
    const [old, next] = [await fresh(), await fresh()];
    await arrange([viewWidget(old)]);
    expect(await replaceSavedView(port, old, next, true)).toBe(false);
    expect(sent).toEqual([]);
  });
});
