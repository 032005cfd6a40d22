import { describe, expect, it } from 'vitest';
import { acceptTyped, canStep, readNumeric, stepNumeric, type NumericRules } from './numeric-text';

describe('typing into a numeric field', () => {
  it.each<[string, NumericRules, string]>([
    ['12,345', { decimals: 2 }, '12,34'],
    ['12.345', { decimals: 2 }, '12.34'],
    ['-3', {}, '3'],
    ['-3', { allowNegative: true }, '-3'],
    ['3-', { allowNegative: true }, '3'],
    ['1,5', {}, '15'],
    ['1,2,3', { decimals: 3 }, '1,23'],
    ['1.2,3', { decimals: 3 }, '1.23'],
    ['12a b3€', {}, '123'],
    [',5', { decimals: 1 }, ',5'],
    ['', { decimals: 2 }, ''],
  ])('%j with %j gives %j', (typed, rules, expected) => {
    expect(acceptTyped(typed, 'before', rules)).toBe(expected);
  });

  it('refuses a value above the refusal limit and keeps the previous text', () => {
    expect(acceptTyped('1001', '100', { refuseAbove: 1000 })).toBe('100');
    expect(acceptTyped('1000', '100', { refuseAbove: 1000 })).toBe('1000');
  });
});

describe('reading a numeric field', () => {
  it.each([
    ['12,5', 12.5],
    ['12.5', 12.5],
    ['-3', -3],
    ['', null],
    ['-', null],
    ['.', null],
    [',', null],
  ])('%j reads %j', (text, value) => {
    expect(readNumeric(text)).toBe(value);
  });
});

describe('stepping a numeric field', () => {
  it.each<[string, 1 | -1, NumericRules, string]>([
    ['4', 1, {}, '5'],
    ['4', -1, {}, '3'],
    ['', 1, {}, '1'],
    ['', -1, {}, '-1'],
    ['', 1, { min: 2 }, '2'],
    ['', -1, { min: 2 }, '2'],
    ['', 1, { step: 0.5 }, '0,5'],
    ['1,2', 1, { step: 0.1 }, '1,3'],
    ['2,50', 1, { step: 0.5 }, '3'],
    ['9', 1, { max: 10, step: 5 }, '10'],
    ['1', -1, { min: 0, step: 5 }, '0'],
  ])('%j stepped %d with %j gives %j', (text, direction, rules, expected) => {
    expect(stepNumeric(text, direction, rules)).toBe(expected);
  });

  it('offers a stepper only when it changes the value', () => {
    expect(canStep('10', 1, { max: 10 })).toBe(false);
    expect(canStep('10', -1, { max: 10 })).toBe(true);
    expect(canStep('0', -1, { min: 0 })).toBe(false);
    expect(canStep('', -1, { min: 0 })).toBe(true);
  });
});
