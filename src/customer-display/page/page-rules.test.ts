import { describe, expect, it } from 'vitest';
import { createDeviceStorage } from './device-storage';
import { DISPLAY_KEY_STORAGE, takeDisplayKey, type AddressBar } from './display-key';
import { decideEntry } from './entry-decision';
import { pairWithCode } from './pairing';
import { targetPx, textPx, unitOf } from './scaling';
import { readZoom, stepZoom } from './zoom';

const KEY = 'A'.repeat(40);
const OTHER_KEY = 'b_-9'.repeat(10);

describe('entry decision', () => {
  it.each([
    ['/customer-display.html', '?identify=2&label=Bureau', false, { mode: 'identify', number: '2', label: 'Bureau' }],
    ['/ecran', '?identify=12', false, { mode: 'identify', number: '12', label: '' }],
    ['/ecran', '?identify=123', false, { mode: 'lan' }],
    ['/ecran', '?identify=a', true, { mode: 'local' }],
    ['/ecran', '', false, { mode: 'lan' }],
    ['/ecran', '', true, { mode: 'local' }],
    ['/ecran/', '', false, { mode: 'local' }],
    ['/customer-display.html', '', false, { mode: 'local' }],
  ])('%s%s inside the application: %s', (pathname, search, inside, entry) => {
    expect(decideEntry({ pathname, search }, inside)).toEqual(entry);
  });
});

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  } as Storage;
}

describe('the display key at load', () => {
  it.each([
    ['a valid key in the link is stored and used', `#k=${KEY}`, OTHER_KEY, KEY],
    ['a short key in the link falls back to the stored key', '#k=short', OTHER_KEY, OTHER_KEY],
    ['a key with a dot is no key', `#k=${KEY}.x`, null, null],
    ['no link and nothing stored: pairing', '', null, null],
    ['a stored key that is no longer valid is not used', '', 'bad key', null],
  ])('%s', (_, hash, stored, expected) => {
    const browserStorage = memoryStorage(stored ? { [DISPLAY_KEY_STORAGE]: stored } : {});
    const storage = createDeviceStorage(() => browserStorage);
    const replaced: string[] = [];
    const address: AddressBar = { hash, pathname: '/ecran', search: '', replace: (to) => replaced.push(to) };
    expect(takeDisplayKey(address, storage)).toBe(expected);
    // The fragment never stays in the address bar.
    expect(replaced).toEqual(hash ? ['/ecran'] : []);
  });

  it('keeps the key in memory when storage is refused', () => {
    const storage = createDeviceStorage(() => {
      throw new Error('SecurityError');
    });
    const address: AddressBar = { hash: `#k=${KEY}`, pathname: '/ecran', search: '', replace: () => undefined };
    expect(takeDisplayKey(address, storage)).toBe(KEY);
  });
});

describe('zoom', () => {
  it.each([
    [null, 100],
    ['137', 140],
    ['30', 50],
    ['155', 150],
    ['999', 150],
    ['0', 50],
    ['abc', 100],
    ['1000', 100],
    ['12.5', 100],
    ['-10', 100],
    [' 90', 100],
  ])('a stored %j reads as %d', (stored, percent) => {
    expect(readZoom(stored)).toBe(percent);
  });

  it.each([
    [100, 1, 110],
    [150, 1, 150],
    [50, -1, 50],
    [60, -1, 50],
  ] as const)('%d stepped by %d is %d', (from, direction, to) => {
    expect(stepZoom(from, direction)).toBe(to);
  });
});

describe('scaling', () => {
  it.each([
    [1920, 1080, 100, 1],
    [1280, 720, 100, 0.667],
    [800, 600, 100, 0.6],
    [3840, 2160, 100, 1.25],
    [1920, 600, 100, 0.6],
    [1280, 720, 150, 1],
    [800, 600, 50, 0.3],
  ])('%d by %d at %d %% has a unit of %d', (width, height, zoom, unit) => {
    expect(unitOf(width, height, zoom)).toBeCloseTo(unit, 3);
  });

  it.each([
    // size, unit, zoom -> text px, key px
    [48, 1, 100, 48, 56],
    [24, 0.6, 100, 20, 56],
    [24, 0.3, 50, 14, 40],
    [104, 1.25, 100, 130, 130],
    [24, 0.6, 150, 30, 84],
  ])('size %d at unit %d and zoom %d: text %d px, key %d px', (size, unit, zoom, text, key) => {
    expect(textPx(size, unit, zoom)).toBeCloseTo(text, 5);
    expect(targetPx(size, unit, zoom)).toBeCloseTo(key, 5);
  });
});

describe('pairing with the till', () => {
  const answer = (status: number, body: unknown = null) => async () => ({ status, json: async () => body });
  it.each([
    ['200 with a valid secret', answer(200, { secret: KEY }), { key: KEY }],
    ['403', answer(403), { error: 'pair_invalid' }],
    ['200 with a short secret', answer(200, { secret: 'abc' }), { error: 'pair_unreachable' }],
    ['200 without a body', answer(200, null), { error: 'pair_unreachable' }],
    ['503', answer(503), { error: 'pair_unreachable' }],
    ['429', answer(429), { error: 'pair_unreachable' }],
    [
      'no answer',
      async () => {
        throw new TypeError('Failed to fetch');
      },
      { error: 'pair_unreachable' },
    ],
  ])('%s', async (_, post, outcome) => {
    expect(await pairWithCode('123456', post)).toEqual(outcome);
  });
});
