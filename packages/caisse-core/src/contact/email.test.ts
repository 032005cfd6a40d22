import { describe, expect, it } from 'vitest';
import { isCompleteEmail } from './email.ts';

describe('complete e-mail addresses', () => {
  it.each([
    ['marie.dupont@exemple.fr', true],
    ['m+ticket@velo-martin.co.uk', true],
    ['jörg@straße.de', true],
    ['marie', false],
    ['marie@', false],
    ['marie@exemple', false],
    ['marie@exemple.', false],
    ['marie@exemple.f', false],
    ['@exemple.fr', false],
    ['marie@@exemple.fr', false],
    ['ma rie@exemple.fr', false],
    ['marie@-exemple.fr', false],
    ['.marie@exemple.fr', false],
    ['ma..rie@exemple.fr', false],
    [`${'a'.repeat(250)}@b.fr`, false],
  ])('%s is complete: %s', (text, complete) => {
    expect(isCompleteEmail(text)).toBe(complete);
  });
});
