import { describe, expect, it } from 'vitest';
import { fillMessage, unknownTokens } from './messageTemplate.ts';

const VALUES = { first_name: 'Julie', number: 'T-000042', amount: '12,50 €', shop: 'Cycles Démo' };

describe('filling a message', () => {
  it.each([
    ['every value', 'Bonjour {first_name}, votre ticket {number} de {amount}.', VALUES, 'Bonjour Julie, votre ticket T-000042 de 12,50 €.'],
    ['an empty first name before a comma', 'Bonjour {first_name},\n\nMerci.', { ...VALUES, first_name: '' }, 'Bonjour,\n\nMerci.'],
    ['an empty first name before French punctuation', 'Merci {first_name} !', { ...VALUES, first_name: '' }, 'Merci !'],
    ['an empty first name opening a line', 'Bonjour,\n{first_name}, votre ticket est prêt.', { ...VALUES, first_name: ' ' }, 'Bonjour,\nvotre ticket est prêt.'],
    ['an empty value named twice', '{first_name} {first_name}', { ...VALUES, first_name: '' }, ''],
    ['an unknown token is left to the editor’s check', 'Bonjour {inconnu}', VALUES, 'Bonjour {inconnu}'],
  ])('%s', (_name, text, values, expected) => {
    expect(fillMessage(text, values)).toBe(expected);
  });
});

describe('tokens that name no value', () => {
  it.each<[string, string[]]>([
    ['Bonjour {first_name}, ticket {number}', []],
    ['Bonjour {inconnu} et {prénom} et {inconnu}', ['{inconnu}', '{prénom}']],
    ['{}', ['{}']],
    ['accolades { ouvertes } seules', []],
  ])('%j', (text, expected) => {
    expect(unknownTokens(text)).toEqual(expected);
  });
});
