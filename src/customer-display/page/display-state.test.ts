import { describe, expect, it } from 'vitest';
import { DEFAULT_DISPLAY_SHOP_SETTINGS, type DisplayScreen } from '../protocol';
import { applyTillMessage, displayLanguageOf, INITIAL_DISPLAY_STATE, type DisplayState } from './display-state';

const shop = { name: 'Vélos Martin', logoUrl: null, settings: DEFAULT_DISPLAY_SHOP_SETTINGS };
const cartOf = (...keys: string[]): DisplayScreen => ({
  type: 'cart',
  kind: 'sale',
  lines: keys.map((key) => ({ key, label: key, role: 'article', quantity: 1, unitTtcCents: 100, grossTtcCents: 100, reductionCents: 0, netTtcCents: 100 })),
  totals: { reductions: [], ecoPartCents: 0, subtotalCents: 0, totalTtcCents: 0 },
});
const snapshot = (seq: number, screen: DisplayScreen, locale: string | null = null) => ({
  v: 1,
  type: 'snapshot',
  seq,
  snapshot: { shop, money: { currency: 'EUR', locale, legalCountryCode: 'FR' }, screen },
});
const run = (...messages: unknown[]): DisplayState => messages.reduce<DisplayState>(applyTillMessage, INITIAL_DISPLAY_STATE);

describe('the display state', () => {
  it('applies snapshots in seq order, an equal one included', () => {
    const state = run(snapshot(10, cartOf('line-0')), snapshot(9, { type: 'idle' }), snapshot(10, cartOf('line-0', 'line-1')));
    expect(state.seq).toBe(10);
    expect(state.keys).toEqual(['line-0', 'line-1']);
  });

  it.each([
    ['not an object', 'snapshot'],
    ['an array', []],
    ['no seq', { v: 1, type: 'snapshot', snapshot: { shop, screen: { type: 'idle' } } }],
    ['a text seq', { ...snapshot(20, { type: 'idle' }), seq: '20' }],
    ['no snapshot object', { v: 1, type: 'snapshot', seq: 20, snapshot: 'idle' }],
    ['a display message', { v: 1, type: 'hello' }],
  ])('ignores %s', (_, message) => {
    const before = run(snapshot(10, cartOf('line-0')));
    expect(applyTillMessage(before, message)).toBe(before);
  });

  it('turns to idle on another protocol version, keeping the shop, and ignores it before any snapshot', () => {
    expect(run({ v: 2, type: 'snapshot' })).toBe(INITIAL_DISPLAY_STATE);
    const state = run(snapshot(10, cartOf('line-0')), { v: 2, type: 'anything' });
    expect(state.snapshot?.screen).toEqual({ type: 'idle' });
    expect(state.snapshot?.shop).toBe(shop);
  });

  it.each([
    ['the first line of a first cart', [['line-0']], 'line-0'],
    ['the last new line', [['line-0'], ['line-0', 'line-1', 'line-2']], 'line-2'],
    ['a new line in the middle', [['line-0', 'line-1'], ['line-0', 'line-5', 'line-1']], 'line-5'],
    ['the previous highlight while it stays', [['line-0', 'line-1'], ['line-0', 'line-1']], 'line-1'],
    ['none once the highlighted line is gone', [['line-0', 'line-1'], ['line-0']], null],
  ])('highlights %s', (_, carts, highlight) => {
    const state = run(...carts.map((keys, index) => snapshot(index + 1, cartOf(...keys))));
    expect(state.highlight).toBe(highlight);
  });

  it('speaks the customer choice until the screen returns to idle, then the shop locale when one of the eight', () => {
    let state = run(snapshot(1, cartOf('line-0'), 'de'));
    expect(displayLanguageOf(state)).toBe('de');
    state = { ...state, language: 'pl' };
    state = applyTillMessage(state, snapshot(2, cartOf('line-0', 'line-1'), 'de'));
    expect(displayLanguageOf(state)).toBe('pl');
    state = applyTillMessage(state, snapshot(3, { type: 'idle' }, 'de'));
    expect(displayLanguageOf(state)).toBe('de');
    expect(displayLanguageOf(run(snapshot(1, { type: 'idle' }, 'de-CH')))).toBe('fr');
    expect(displayLanguageOf(run(snapshot(1, { type: 'idle' }, null)))).toBe('fr');
  });
});
