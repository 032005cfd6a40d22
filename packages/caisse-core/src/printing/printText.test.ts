import { describe, expect, it } from 'vitest';
import { centre, pad, pair, truncate, wrap } from './printText.ts';

describe('fixed-width text', () => {
  it.each([
    ['short stays', 'Vélo', 10, 'Vélo'],
    ['cut with an ellipsis', 'Chambre à air', 6, 'Chamb…'],
    ['one column has no room for the ellipsis', 'Pneu', 1, 'P'],
    ['zero columns', 'Pneu', 0, ''],
    ['an astral character is one column', '🚲🚲🚲', 2, '🚲…'],
  ])('truncate: %s', (_, text, width, expected) => expect(truncate(text, width)).toBe(expected));

  it('pads and centres inside the width', () => {
    expect(pad('ab', 4)).toBe('ab  ');
    expect(centre('ab', 7)).toBe('  ab');
  });

  it('pairs fill the line, or keep the right text alone when there is no room', () => {
    expect(pair('Total', '12,00 €', 20)).toHaveLength(20);
    expect(pair('Total', '12,00 €', 20)).toBe('Total        12,00 €');
    expect(pair('Total', '12,00 €', 9)).toBe('12,00 €');
  });

  it.each([
    ['words fill each line', 'un deux trois quatre', 9, ['un deux', 'trois', 'quatre']],
    ['a long word is cut into pieces', 'abcdefghij k', 4, ['abcd', 'efgh', 'ij k']],
    ['an empty text is one empty line', '', 5, ['']],
    ['a width below one wraps to one', 'ab', 0, ['a', 'b']],
  ])('wrap: %s', (_, text, width, expected) => expect(wrap(text, width)).toEqual(expected));
});
