import { describe, expect, it } from 'vitest';
import { latestCalendarDay, markingDeclarationBody } from './markings.ts';

describe('latestCalendarDay', () => {
  it.each([
    ['2031-03-10T09:59:59.999Z', '2031-03-10'],
    ['2031-03-10T10:00:00.000Z', '2031-03-11'],
    ['2031-12-31T12:00:00.000Z', '2032-01-01'],
  ])('at %s is %s', (now, day) => {
    expect(latestCalendarDay(new Date(now))).toBe(day);
  });
});

describe('markingDeclarationBody', () => {
  it('trims the note and reads a blank one as none', () => {
    const parse = (note: unknown) => markingDeclarationBody.parse({ scope: { pending_before: '2026-01-01' }, declared_on: '2026-01-01', note }).note;
    expect([parse('  dépôt  '), parse('   '), parse(null), parse(undefined), parse(`${'x'.repeat(500)}  `)]).toEqual(['dépôt', null, null, null, 'x'.repeat(500)]);
  });
});
