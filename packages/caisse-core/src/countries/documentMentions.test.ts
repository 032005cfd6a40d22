import { describe, expect, it } from 'vitest';
import { checkRegistration, documentMentions, type DocumentMentionsInput } from './documentMentions.ts';

const input = (extra: Partial<DocumentMentionsInput>): DocumentMentionsInput => ({
  shopCountry: 'FR',
  language: 'fr',
  registration: { registrationNumber: '123456782', registryLocality: 'Paris' },
  vatNumber: 'FR11123456782',
  regime: 'standard',
  hasMarginLine: false,
  treatment: null,
  buyerVatNumber: null,
  ...extra,
});

describe('documentMentions', () => {
  it('prints a French shop’s lines and mentions', () => {
    const mentions = documentMentions(input({ hasMarginLine: true, treatment: 'eu_b2b_goods', buyerVatNumber: 'DE136695976' }));
    expect(mentions.registrationLines).toEqual(['RCS Paris 123 456 782']);
    expect(mentions.vatNumberLine).toBe('N° TVA FR11123456782');
    expect(mentions.vatMentions).toEqual(["Régime particulier - Biens d'occasion", 'Exonération de TVA, article 262 ter I du CGI']);
    expect(mentions.buyerNumberLine).toBe('N° TVA DE136695976');
    expect(mentions.recoveryIndemnity).toBe(
      'Indemnité forfaitaire pour frais de recouvrement en cas de retard de paiement : 40,00\u202f€ (art. D441-5 du code de commerce).',
    );
    expect(mentions.flags).toEqual({ consumerMediation: true, producerResponsibility: true, repairBonus: true, shareCapital: true });
  });

  it('prints the exemption of a small business and the no-VAT mention of Guyane', () => {
    expect(documentMentions(input({ regime: 'small_business_exempt' })).vatMentions).toEqual(['TVA non applicable, art. 293 B du CGI']);
    expect(documentMentions(input({ shopCountry: 'GF', regime: 'small_business_exempt' })).vatMentions).toEqual(['TVA non applicable, art. 294 du CGI']);
    expect(documentMentions(input({ shopCountry: 'GP' })).vatMentions).toEqual([]);
  });

  it('prints a German shop without French mentions', () => {
    const mentions = documentMentions(input({ shopCountry: 'DE', language: 'de', registration: { registrationNumber: '12/345/67890' }, vatNumber: 'DE136695976', regime: 'small_business_exempt' }));
    expect(mentions).toMatchObject({
      registrationLines: ['Steuernummer 12/345/67890'],
      vatNumberLine: 'USt-IdNr. DE136695976',
      vatMentions: ['Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.'],
      recoveryIndemnity: null,
      legalWarranty: null,
    });
  });
});

describe('checkRegistration', () => {
  it('reports each invalid field with its code and label', () => {
    expect(checkRegistration('FR', { registrationNumber: '123456781', siteNumber: '12345678200011' }, 'FR12123456782')).toEqual([
      { field: 'registrationNumber', code: 'INVALID_REGISTRATION_NUMBER', label: 'SIREN' },
      { field: 'siteNumber', code: 'INVALID_SITE_NUMBER', label: 'SIRET' },
      { field: 'vatNumber', code: 'INVALID_VAT_NUMBER', label: 'N° TVA' },
    ]);
    expect(checkRegistration('GP', { registrationNumber: '123456782', siteNumber: '12345678200010' }, 'FR11123456782')).toEqual([]);
    expect(checkRegistration('BE', { registrationNumber: '403170701' }, 'BE0403170701')).toEqual([]);
    expect(checkRegistration('FR', { registrationNumber: ' ' }, null)).toEqual([]);
  });
});
