import { describe, expect, it } from 'vitest';
import { openInStack, readStack, recordOfRoute, routeOfRecord, writeStack, recordKinds, type RecordRef } from './records.ts';
import { routePatterns, screenWords, type ScreenId } from './route-table.ts';
import { formatFragment, formatRoute, parseFragment, parseQuery, parseRoute, type Route } from './routes.ts';

/** One route per pattern, its variables filled with awkward but valid values. */
function sampleRoutes(): Route[] {
  const routes: Route[] = [];
  for (const [screen, rows] of Object.entries(routePatterns) as [ScreenId, (typeof routePatterns)[ScreenId]][]) {
    for (const [text, fixed = {}] of rows) {
      const route: Route = { screen, ...fixed };
      for (const part of text === '' ? [] : text.split('/')) {
        const variable = /^\{(\w+)(?::(.+))?\}$/.exec(part);
        if (!variable) continue;
        const [, field, codec] = variable as unknown as [string, string, string | undefined];
        if (!codec) route[field] = 'id/with?odd#chars%';
        else if (codec === 'text') route[field] = 'vélo rouge / 2';
        else if (codec === 'date') route[field] = '2026-03-04';
        else if (codec === 'closure') route[field] = { periodType: 'monthly', closureNumber: '12' };
        else if (codec === 'booking') route[field] = { kind: 'EVENT', id: 'b 1' };
        else if (codec === 'member') route[field] = { kind: 'invitation', id: 'i1' };
        else if (codec === 'target') route[field] = { kind: 'category', id: 'c1' };
        else if (codec === 'section') route[field] = 'customer_messages';
        else if (codec === 'template') route[field] = 'inactive_18_months';
        else route[field] = codec.split('|').at(-1)!.replace(/-/g, '_');
      }
      routes.push(route);
    }
  }
  return routes;
}

describe('route codecs', () => {
  it('reads back every pattern it writes', () => {
    for (const route of sampleRoutes()) {
      const fragment = formatRoute(route);
      expect(parseRoute(fragment), fragment).toEqual(route);
      expect(formatRoute(parseRoute(fragment)!)).toBe(fragment);
    }
  });

  it.each([
    ['#/catalogue/article/p1', { screen: 'catalogue', view: 'article', productId: 'p1' }, '#/catalog/product/p1'],
    ['#/catalog/new', { screen: 'catalogue', view: 'nouveau' }, '#/catalog/new'],
    ['#/journal/jour/12', { screen: 'journal', closure: { periodType: 'daily', closureNumber: '12' } }, '#/journal/daily/12'],
    ['#/prices/new', { screen: 'settings', section: 'pricing', creating: true }, '#/settings/pricing/new'],
    ['#/clients/price-groups', { screen: 'settings', section: 'pricing', view: 'groups' }, '#/settings/pricing/groups'],
    ['#/reglages/postes', { screen: 'settings', section: 'register' }, '#/settings/registers'],
    ['#/rentals/order/b%2F1', { screen: 'location', booking: { kind: 'ORDER', id: 'b/1' } }, '#/rentals/order/b%2F1'],
    ['#/customers/segments/new/recent-buyers', { screen: 'clients', view: 'segment_new', template: 'recent_buyers' }, '#/customers/segments/new/recent-buyers'],
  ])('%s', (fragment, route, written) => {
    expect(parseRoute(fragment)).toEqual(route);
    expect(formatRoute(route as Route)).toBe(written);
  });

  it.each(['#/journal/daily/012', '#/nowhere', '#/catalog/product', '#/customers/%E0%A4%A', '#/stock-exits/on/4-3-2026'])(
    '%s matches no pattern',
    (fragment) => expect(parseRoute(fragment)).toBeNull(),
  );

  it('writes a route with a field no pattern carries as the bare screen word', () => {
    expect(formatRoute({ screen: 'devis', colour: 'red' })).toBe('#/quotes');
    expect(Object.keys(screenWords)).toHaveLength(23);
  });
});

describe('query string', () => {
  it('drops empty, undecodable and repeated pairs', () => {
    expect(parseQuery('a=1&=2&b=&c=%E0%A4%A&a=3&d=x%20y')).toEqual({ a: '1', d: 'x y' });
  });

  it('keeps colons and commas readable, and never keeps the stack on the till', () => {
    expect(formatFragment({ screen: 'journal' }, { s: 'sale:a,quote:b', q: 'a b' })).toBe('#/journal?s=sale:a,quote:b&q=a%20b');
    expect(formatFragment({ screen: 'caisse' }, { s: 'sale:a' })).toBe('#/till');
    expect(parseFragment('#/till?s=sale:a&x=1')).toEqual({ route: { screen: 'caisse' }, query: { x: '1' } });
  });
});

describe('record stack', () => {
  const ref = (id: string): RecordRef => ({ kind: 'sale', id });

  it('keeps the last eight valid entries, without the base record', () => {
    const nine = Array.from({ length: 9 }, (_, i) => `sale:s${i}`).join(',');
    expect(readStack(nine).map(({ id }) => id)).toEqual(['s1', 's2', 's3', 's4', 's5', 's6', 's7', 's8']);
    expect(readStack('sale:a,bogus:b,:c,quote:,entry:d:e,product:p1', { kind: 'product', id: 'p1' })).toEqual([ref('a')]);
  });

  it('cuts back to a record opened again and drops the oldest past eight', () => {
    const stack = [ref('a'), ref('b'), ref('c')];
    expect(openInStack(stack, ref('b'))).toEqual([ref('a'), ref('b')]);
    const full = Array.from({ length: 8 }, (_, i) => ref(`s${i}`));
    expect(openInStack(full, ref('new')).map(({ id }) => id)).toEqual(['s1', 's2', 's3', 's4', 's5', 's6', 's7', 'new']);
  });

  it('leaves out entries that would not read back', () => {
    expect(writeStack([ref('a:b'), ref('c,d'), ref('e')])).toBe('sale:e');
    expect(writeStack([])).toBeNull();
  });

  it('opens every record kind on a route that shows it back', () => {
    for (const kind of recordKinds) {
      const route = routeOfRecord({ kind, id: 'r1' });
      expect(parseRoute(formatRoute(route))).toEqual(route);
      if (kind !== 'cheque' && kind !== 'promo_code') expect(recordOfRoute(route)).toEqual({ kind, id: 'r1' });
    }
  });
});
