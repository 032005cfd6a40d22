import { describe, expect, test } from 'vitest';
import { cutText, maskText, maskedRequestPath } from './masking.ts';

const jwt = 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1MSJ9.c2lnbmF0dXJlX2hlcmU';

describe('maskText', () => {
  test.for([
    ['e-mail', 'login failed for jeanne.dupont+caisse@exemple.fr now', 'login failed for [email] now'],
    ['French mobile with blanks', 'client 06 12 34 56 78 rappelé', 'client [phone] rappelé'],
    ['French mobile in international form', 'client +33 6 12 34 56 78.', 'client [phone].'],
    ['mobile with points', 'tel 06.12.34.56.78', 'tel [phone]'],
    ['bearer JWT', `Authorization: Bearer ${jwt}`, 'Authorization: [token]'],
    ['bare JWT', `token=${jwt}`, 'token=[token]'],
    ['IBAN', 'virement FR7630006000011234567890189 reçu', 'virement [iban] reçu'],
    ['seven-digit number stays', 'order 1234567 shipped', 'order 1234567 shipped'],
    ['amounts stay', 'total 1 299,00 € dont TVA 216,50 € (129990 cents)', 'total 1 299,00 € dont TVA 216,50 € (129990 cents)'],
    ['a date stays', 'at 2026-12-21T11:22:33.456Z', 'at 2026-12-21T11:22:33.456Z'],
    ['gift-card code', 'carte CC-ABCDEFGHJKLM refusée', 'carte CC-••••-••••-JKLM refusée'],
    ['credit-note code typed loosely', 'avoir av-2345 6789-abcd introuvable', 'avoir AV-••••-••••-ABCD introuvable'],
    ['a credit-note invoice number stays', 'avoir AV-000123 émis', 'avoir AV-000123 émis'],
  ] as const)('%s', ([, input, expected]) => {
    expect(maskText(input)).toBe(expected);
  });

  test('the till credentials are masked wherever they appear', () => {
    const registerToken = 'Xq7pL2mN9vR4sT6wY8zA1bC3dE5fG0hJ';
    expect(maskText(`X-Register: ${registerToken} rejected`, [registerToken])).toBe('X-Register: [token] rejected');
  });
});

test('cutText keeps 400 characters, the last being an ellipsis', () => {
  expect(cutText('a'.repeat(400), 400)).toBe('a'.repeat(400));
  expect(cutText('a'.repeat(401), 400)).toBe(`${'a'.repeat(399)}…`);
});

test.for([
  ['/customers?q=dupont&limit=20', '/customers?q=•&limit=•'],
  ['http://localhost:3333/terminals/me', '/terminals/me'],
  ['/health', '/health'],
  ['http://localhost:3333/stored-value/by-code/CC-ABCDEFGHJKLM', '/stored-value/by-code/CC-••••-••••-JKLM'],
  ['/stored-value/by-code/cc-abcd%20efgh%20jklm?probe=1', '/stored-value/by-code/CC-••••-••••-JKLM?probe=•'],
] as const)('maskedRequestPath %s', ([url, expected]) => {
  expect(maskedRequestPath(url)).toBe(expected);
});
