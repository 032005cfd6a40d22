import { describe, expect, it, vi } from 'vitest';
import { createLanSettingsStore, newLanSecret } from './lan-settings.ts';

const VALID = 'k'.repeat(43);
const FRESH = 'n'.repeat(43);

function storeOver(stored: string | null) {
  const writes: string[] = [];
  const store = createLanSettingsStore({ read: () => stored, write: (json) => writes.push(json), newSecret: () => FRESH });
  return { store, writes };
}

describe('LAN link settings at load', () => {
  it.each([
    ['a 20-character secret', { secret: 'a'.repeat(20), port: 50000 }, { secret: FRESH, port: 50000 }],
    ['port 80', { secret: VALID, port: 80 }, { secret: VALID, port: 47815 }],
    ['a secret the native server takes but the display page refuses', { secret: `${'a'.repeat(42)}=`, port: 50000 }, { secret: FRESH, port: 50000 }],
    ['a port that is no integer', { secret: VALID, port: 5000.5 }, { secret: VALID, port: 47815 }],
  ])('%s is replaced and rewritten', (_name, stored, expected) => {
    const { store, writes } = storeOver(JSON.stringify(stored));
    expect(store.get()).toEqual(expected);
    expect(writes.map((json) => JSON.parse(json))).toEqual([expected]);
  });

  it('keeps a valid record as it is, without writing it', () => {
    const { store, writes } = storeOver(JSON.stringify({ secret: VALID, port: 50000 }));
    expect(store.get()).toEqual({ secret: VALID, port: 50000 });
    expect(store.get()).toBe(store.get());
    expect(writes).toEqual([]);
  });

  it.each([['not json{'], ['[1,2]'], ['"text"'], [null]])('reads %j as nothing: a new key on the default port', (stored) => {
    const { store, writes } = storeOver(stored);
    expect(store.get()).toEqual({ secret: FRESH, port: 47815 });
    expect(writes).toHaveLength(1);
  });
});

describe('LAN link settings changes', () => {
  it('a new secret and an adopted port are written and told; the same or an invalid port changes nothing', () => {
    let next = 0;
    const writes: string[] = [];
    const store = createLanSettingsStore({ read: () => JSON.stringify({ secret: VALID, port: 50000 }), write: (json) => writes.push(json), newSecret: () => `${++next}`.padEnd(43, 's') });
    const told = vi.fn();
    store.subscribe(told);
    store.regenerateSecret();
    expect(store.get().secret).toBe('1'.padEnd(43, 's'));
    store.adoptPort(50000);
    store.adoptPort(80);
    expect(told).toHaveBeenCalledTimes(1);
    store.adoptPort(51234);
    expect(store.get()).toEqual({ secret: '1'.padEnd(43, 's'), port: 51234 });
    expect(told).toHaveBeenCalledTimes(2);
    expect(JSON.parse(writes.at(-1)!)).toEqual(store.get());
  });

  it('draws a key of 32 random bytes as base64url without padding', () => {
    const secret = newLanSecret((length) => new Uint8Array(length).fill(0xfb));
    expect(secret).toHaveLength(43);
    expect(secret).toMatch(/^[A-Za-z0-9_-]+$/);
    expect(secret.startsWith('-_v7')).toBe(true);
    expect(newLanSecret()).not.toBe(newLanSecret());
  });
});
