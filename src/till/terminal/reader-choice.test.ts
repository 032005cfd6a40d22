import { describe, expect, test } from 'vitest';
import type { CardReader } from './card-payments.api.ts';
import { chooseReader, terminalUsable } from './reader-choice.ts';

const reader = (id: string, extra: Partial<CardReader> = {}): CardReader => ({ id, label: id, compatible: true, status: 'online', busy: false, is_this_till_default: false, ...extra });

describe('the reader a payment goes to', () => {
  test.each<[string, CardReader[], boolean, ReturnType<typeof chooseReader>]>([
    ['none compatible', [reader('a', { compatible: false })], false, { kind: 'none' }],
    ['the default, free and online', [reader('a'), reader('b', { is_this_till_default: true })], false, { kind: 'auto', readerId: 'b' }],
    ['the single free reader without a default', [reader('a'), reader('x', { compatible: false })], false, { kind: 'auto', readerId: 'a' }],
    [
      'a busy default: the cashier chooses, the single free online one preselected',
      [reader('a', { is_this_till_default: true, busy: true }), reader('b'), reader('c', { status: 'offline' })],
      false,
      { kind: 'choose', readers: [reader('a', { is_this_till_default: true, busy: true }), reader('b'), reader('c', { status: 'offline' })], preselectedId: 'b' },
    ],
    ['two free readers, no default: nothing preselected', [reader('a'), reader('b')], false, { kind: 'choose', readers: [reader('a'), reader('b')], preselectedId: null }],
    ['a single busy reader is not taken by itself', [reader('a', { busy: true })], false, { kind: 'choose', readers: [reader('a', { busy: true })], preselectedId: null }],
    ['the service asked for a choice: even the default waits', [reader('a', { is_this_till_default: true })], true, { kind: 'choose', readers: [reader('a', { is_this_till_default: true })], preselectedId: 'a' }],
  ])('%s', (_name, readers, mustChoose, expected) => {
    expect(chooseReader(readers, mustChoose)).toEqual(expected);
  });

  test.each<[string, CardReader[] | null, boolean]>([
    ['no list', null, false],
    ['an empty list', [], false],
    ['every compatible reader offline', [reader('a', { status: 'offline' }), reader('b', { compatible: false })], false],
    ['one online among offline ones', [reader('a', { status: 'offline' }), reader('b', { busy: true })], true],
  ])('the terminal is usable with %s: %s', (_name, readers, usable) => {
    expect(terminalUsable(readers)).toBe(usable);
  });
});
