import { describe, expect, test } from 'vitest';
import { planSearch } from './search-text.ts';
import { stepScope } from './scopes.ts';

describe('planSearch', () => {
  test.for([
    ['', false, { state: 'idle', text: '' }],
    ['a', false, { state: 'idle', text: 'a' }],
    ['  a  ', false, { state: 'idle', text: 'a' }],
    [' ab ', false, { state: 'ask', text: 'ab' }],
    ['x'.repeat(150), false, { state: 'ask', text: 'x'.repeat(100) }],
    ['T-000042', false, { state: 'ask', text: 'T-000042' }],
    ['T-000042', true, { state: 'refused', text: 'T-000042' }],
    ['ENT-T-000042', true, { state: 'refused', text: 'ENT-T-000042' }],
    ['casque', true, { state: 'ask', text: 'casque' }],
  ] as const)('%j in training %s', ([typed, training, expected]) => expect(planSearch(typed, training)).toEqual(expected));
});

describe('stepScope', () => {
  test.for([
    ['all', false, 'documents'],
    ['navigation', false, 'all'],
    ['all', true, 'navigation'],
    ['documents', true, 'all'],
  ] as const)('from %s (backwards %s) to %s', ([from, backwards, to]) => expect(stepScope(from, backwards)).toBe(to));
});
