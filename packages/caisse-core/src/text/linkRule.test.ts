import { describe, expect, it } from 'vitest';
import { containsLink } from './linkRule.ts';

describe('containsLink', () => {
  it.each([
    'HTTP://x',
    'voir https://shop.example/promo',
    'Rendez-vous sur WWW.boutique.fr',
    'écrivez à a@b.fr',
    'contact:jean.dupont@atelier.co.uk.',
    'Prénom@Maison.Élan',
    'cycles-demo.fr',
    'Retrouvez-nous sur Cycles-Demo.FR !',
    'boutique.co.uk',
    '(atelier.shop)',
  ])('refuses %j', (text) => {
    expect(containsLink(text)).toBe(true);
  });

  it.each([
    'a@b',
    '3.5 km',
    '@home',
    'Merci de votre visite ! À bientôt.',
    'a @ b.fr',
    'x@y.z',
    'httpd est un serveur, www sans point',
    'fin.Merci de votre visite',
    'z.B. morgen',
    'Version 2.de',
    'le fichier notice.pdf',
    '',
  ])('accepts %j', (text) => {
    expect(containsLink(text)).toBe(false);
  });
});
