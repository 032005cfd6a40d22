import { describe, expect, it } from 'vitest';
import { dayFromFigures, dayInFigures } from './dates.ts';

describe('days in figures, in the interface’s language', () => {
  it.each([
    ['fr', '23/11/2026'],
    ['en', '11/23/2026'],
    ['de', '23.11.2026'],
    ['nl', '23-11-2026'],
    ['pl', '23.11.2026'],
  ])('%s writes 2026-11-23 as %s and reads it back', (language, written) => {
    expect(dayInFigures('2026-11-23', language)).toBe(written);
    expect(dayFromFigures(written, language)).toBe('2026-11-23');
  });

  it.each<[string, string, string | null]>([
    ['fr', '3/2/26', '2026-02-03'],
    ['en', '3/2/26', '2026-03-02'],
    ['fr', '31 12 2026', '2026-12-31'],
    ['fr', '31/02/2026', null],
    ['fr', '12/2026', null],
    ['fr', 'hier', null],
  ])('%s reads %j as %j', (language, typed, day) => {
    expect(dayFromFigures(typed, language)).toBe(day);
  });
});
