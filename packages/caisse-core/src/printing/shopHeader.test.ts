import { describe, expect, it } from 'vitest';
import { documentContextOf, legalIdentityOf } from './documentContext.ts';
import { headerNameOf, legalMentionsOf, nameEndsWithForm } from './shopHeader.ts';
import { FRENCH_SHOP } from './testing/receiptFixtures.ts';

const NO_FACTS = { hasMarginLine: false, treatment: null };

const FRENCH_SITE = {
  commercial_name: 'Vélos du Rhône',
  legal_country_code: 'FR',
  registration_number: '12345678200017',
  activity_code: '4764Z',
  address_line1: '3 quai Perrache',
  postal_code: '69002',
  city: 'Lyon',
  country: 'France',
  website: 'velos-rhone.fr',
};

describe('legal form on the legal name', () => {
  it.each([
    ['Cycles Démo SAS', 'SAS', true],
    ['Cycles Démo S.A.S.', 'SAS', true],
    ['Cycles Démo S A S', 'sas', true],
    ['Dupont Entreprise individuelle', 'Entreprise individuelle', true],
    ['Cycles Sasha', 'SAS', false],
    ['Atelier Dupont EURL', 'SARL', false],
    // A name that is only the form still gets it: the form never stands for the whole name.
    ['SAS', 'SAS', false],
  ])('%s with %s: already ends it = %s', (name, form, expected) => {
    expect(nameEndsWithForm(name, form)).toBe(expected);
  });
});

describe('legalMentionsOf', () => {
  it.each([
    [
      'a French company',
      { legal_name: 'Vélos du Rhône S.A.S.', legal_form: 'SAS', legal_country_code: 'FR', registration_number: '123456782', registry_locality: 'Lyon' },
      ['Vélos du Rhône S.A.S.', 'SIRET 12345678200017', 'RCS Lyon 123 456 782', 'Code NAF/APE 4764Z'],
    ],
    [
      'a Belgian company: its own registration, then the French site’s',
      { legal_name: 'Fietsen Vlaanderen', legal_form: 'SRL', legal_country_code: 'BE', registration_number: '0123.456.749', registry_locality: 'Bruxelles' },
      ['Fietsen Vlaanderen - SRL', "N° d'entreprise 0123.456.749", 'RPM Bruxelles', 'SIRET 12345678200017', 'Code NAF/APE 4764Z'],
    ],
    [
      'a German company',
      { legal_name: 'Radhaus GmbH', legal_form: 'GmbH', legal_country_code: 'DE', registration_number: '143/123/45678', registry_number: 'HRB 12345', registry_locality: 'München' },
      ['Radhaus GmbH', 'Steuernummer 143/123/45678', 'Handelsregister HRB 12345', 'Registergericht München', 'SIRET 12345678200017', 'Code NAF/APE 4764Z'],
    ],
  ])('prints the registration of %s', (_, company, registration) => {
    const legal = legalIdentityOf(company, FRENCH_SITE, { receiptFooter: 'À bientôt' });
    expect(legalMentionsOf(FRENCH_SHOP, legal, NO_FACTS)).toEqual([
      ...registration,
      '3 quai Perrache',
      '69002 Lyon, France',
      'velos-rhone.fr',
      'À bientôt',
    ]);
  });

  it('puts the VAT mentions after the address and before the footer', () => {
    const legal = legalIdentityOf({ legal_name: 'Atelier Martin', vat_regime: 'small_business_exempt' }, { legal_country_code: 'FR', city: 'Annecy' }, { receiptFooter: 'Merci' });
    expect(legalMentionsOf(FRENCH_SHOP, legal, { hasMarginLine: true, treatment: 'export' })).toEqual([
      'Atelier Martin',
      'Annecy',
      'TVA non applicable, art. 293 B du CGI',
      "Régime particulier - Biens d'occasion",
      'Exonération de TVA, article 262 I du CGI',
      'Merci',
    ]);
  });

  it.each([
    ['France', 'FR', []],
    ['Guyane, which levies no VAT', 'GF', ['TVA non applicable, art. 294 du CGI']],
  ])('without an identity, prints only the mentions of %s', (_, country, expected) => {
    const ctx = documentContextOf({ legalCountryCode: country, documentLocale: 'fr', timezone: null, currency: 'EUR' });
    expect(headerNameOf(null)).toBeNull();
    expect(legalMentionsOf(ctx, null, NO_FACTS)).toEqual(expected);
  });

  it.each([
    [{ commercial_name: '  ', legal_name: 'Cycles Démo' }, 'Cycles Démo'],
    [{ commercial_name: 'Vélos du Rhône', legal_name: 'Cycles Démo' }, 'Vélos du Rhône'],
    [{ commercial_name: null, legal_name: ' ' }, null],
  ])('takes the header name from %j', ({ commercial_name, legal_name }, expected) => {
    expect(headerNameOf(legalIdentityOf({ legal_name }, { commercial_name }))).toBe(expected);
  });
});
