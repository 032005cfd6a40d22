import { beforeEach, describe, expect, test } from 'vitest';
import { isSnoozed, readSnooze, SNOOZE_KEY, writeSnooze } from './snooze';

describe('update snooze', () => {
  beforeEach(() => localStorage.clear());

  test.for([
    ['missing', null],
    ['unparsable', '{version'],
    ['a number', '12'],
    ['a numeric version', JSON.stringify({ version: 1114, until: 5 })],
    ['a text until', JSON.stringify({ version: '1.114.0', until: '5' })],
    ['an infinite until', '{"version":"1.114.0","until":1e999}'],
  ] as const)('a %s record counts as none', ([, stored]) => {
    if (stored !== null) localStorage.setItem(SNOOZE_KEY, stored);
    expect(readSnooze()).toBeNull();
  });

  test('a written snooze holds its version for four hours and no other version', () => {
    const tenOClock = Date.UTC(2026, 11, 27, 10);
    writeSnooze('1.114.0', tenOClock);
    const snooze = readSnooze();
    expect(snooze).toEqual({ version: '1.114.0', until: Date.UTC(2026, 11, 27, 14) });
    expect(isSnoozed(snooze, '1.114.0', Date.UTC(2026, 11, 27, 13, 59))).toBe(true);
    expect(isSnoozed(snooze, '1.114.0', Date.UTC(2026, 11, 27, 14))).toBe(false);
    expect(isSnoozed(snooze, '1.115.0', tenOClock)).toBe(false);
  });
});
