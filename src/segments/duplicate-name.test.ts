import { describe, expect, it } from 'vitest';
import { duplicateName } from './duplicate-name.ts';

const suffix = (n: number) => (n === 1 ? '(copie)' : `(copie ${n})`);

describe('the name of a duplicate', () => {
  it.each([
    ['a first copy', 'Inactifs', ['Inactifs'], 'Inactifs (copie)'],
    ['a second copy', 'Inactifs', ['Inactifs', 'Inactifs (copie)'], 'Inactifs (copie 2)'],
    ['copies compared whatever the case', 'Inactifs', ['INACTIFS (COPIE)', 'inactifs (copie 2)'], 'Inactifs (copie 3)'],
    ['the first free number, not the next after the highest', 'VIP', ['VIP (copie)', 'VIP (copie 3)'], 'VIP (copie 2)'],
    ['a long name cut to stay within 80', 'x'.repeat(80), [], `${'x'.repeat(72)} (copie)`],
    ['a long name cut further for a number', 'y'.repeat(80), [`${'y'.repeat(72)} (copie)`], `${'y'.repeat(70)} (copie 2)`],
  ])('%s', (_case, name, taken, expected) => {
    const duplicate = duplicateName(name, taken, suffix);
    expect(duplicate).toBe(expected);
    expect(duplicate.length).toBeLessThanOrEqual(80);
  });

  it('takes the next suffix when the service still finds the name taken', () => {
    const first = duplicateName('Inactifs', ['Inactifs'], suffix);
    expect(duplicateName('Inactifs', ['Inactifs', first], suffix)).toBe('Inactifs (copie 2)');
  });
});
