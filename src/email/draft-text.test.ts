import { describe, expect, it } from 'vitest';
import { insertToken, substituted } from './draft-text.ts';

describe('a variable chip', () => {
  it.each([
    ['replaces the selection', 'Devis XX prêt', 6, 8, { text: 'Devis {{number}} prêt', caret: 16 }],
    ['inserts at the caret', 'Devis ', 6, 6, { text: 'Devis {{number}}', caret: 16 }],
    ['takes a selection made backwards', 'Devis XX', 8, 6, { text: 'Devis {{number}}', caret: 16 }],
    ['inserts at the start of an empty text', '', 0, 0, { text: '{{number}}', caret: 10 }],
  ])('%s', (_, text, start, end, expected) => {
    expect(insertToken(text, start, end, '{{number}}')).toEqual(expected);
  });
});

it('the live preview replaces every occurrence of every token, in the draft order', () => {
  const variables = [
    { key: 'first_name', token: '{{first_name}}', value: 'Ana' },
    { key: 'number', token: '{{number}}', value: 'D-{{first_name}}' },
    { key: 'shop', token: '[shop]', value: 'Vélos Martin' },
  ];
  expect(substituted('{{first_name}}, {{number}} de [shop] pour {{first_name}}', variables)).toBe('Ana, D-{{first_name}} de Vélos Martin pour Ana');
});
