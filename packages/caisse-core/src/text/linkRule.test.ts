import { describe, expect, it } from 'vitest';
import { containsLink } from './linkRule.ts';

describe('containsLink', () => {
  it.each([
    ['HTTP://x', true],
    ['voir https://boutique.example', true],
    ['www.', true],
    ['Rendez-vous sur WWW.exemple', true],
    ['a@b.fr', true],
    ['écrivez à Jean.Dupont@atelier.bzh demain', true],
    ['a@b', false],
    ['3.5 km', false],
    ['@home', false],
    ['a @b.fr', false],
    ['a@b.f', false],
    ['http:/ x', false],
    ['Merci pour votre achat, à bientôt !', false],
    ['', false],
  ])('%j → %s', (text, refused) => {
    expect(containsLink(text)).toBe(refused);
  });
});
