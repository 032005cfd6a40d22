import { describe, expect, it } from 'vitest';
import { paperFor } from './paper.ts';
import { sampleReceipt, type SampleReceiptInput } from './sampleReceipt.ts';
import { paperLines } from './testing/receiptFixtures.ts';

const NAMES: Record<string, Record<string, string>> = {
  fr: { 'legal.preview_sample_article': "Exemple d'article", 'legal.preview_sample_service': 'Exemple de prestation' },
  de: { 'legal.preview_sample_article': 'Beispielartikel', 'legal.preview_sample_service': 'Beispielleistung' },
};

const input = (extra: Partial<SampleReceiptInput> = {}): SampleReceiptInput => ({
  company: { legal_name: 'Cycles Démo', legal_form: 'SAS', legal_country_code: 'FR', registration_number: '123456782', registry_locality: 'Lyon' },
  establishmentLegal: { commercial_name: 'Cycles Démo', legal_country_code: 'FR', city: 'Lyon', postal_code: '69002', phone: '04 78 00 00 00' },
  localeSettings: { locale: 'fr', timezone: 'Europe/Paris' },
  receiptFooter: 'Merci !',
  showOperator: true,
  operatorFirstName: 'Lucie',
  hasLogo: true,
  paper: paperFor(32),
  translate: (key, language) => NAMES[language]![key]!,
  now: new Date('2025-03-14T09:05:00Z'),
  ...extra,
});

describe('sampleReceipt', () => {
  it('shows the shop’s own header and mentions around two sample lines', () => {
    expect(paperLines(sampleReceipt(input())!)).toEqual([
      '[logo]',
      '  Cycles Démo [double]',
      '           69002 Lyon',
      '      Tél. 04 78 00 00 00',
      '--------------------------------',
      'Date            14/03/2025 10:05',
      'Ticket n°             RCT-000128',
      'Vendeur                    Lucie',
      '--------------------------------',
      "Exemple d'article   B    24,00_€",
      'Exemple de          A    30,00_€',
      '  prestation',
      '  2 x 15,00_€',
      '--------------------------------',
      "Nombre d'articles              3",
      '================================',
      'TOTAL    54,00_€ [double]',
      '================================',
      'Carte                    54,00_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code   Taux     HT    TVA    TTC',
      'A     5,5_%  28,44   1,56  30,00',
      'B      20_%  20,00   4,00  24,00',
      'Total        48,44   5,56  54,00',
      '[blank]',
      '[barcode 296000001000012837 "RCT-000128"]',
      '--------------------------------',
      '       Cycles Démo - SAS',
      '      RCS Lyon 123 456 782',
      '           69002 Lyon',
      '            Merci !',
    ]);
  });

  it('speaks the shop’s document language with its country’s rates', () => {
    const lines = paperLines(
      sampleReceipt(
        input({
          company: { legal_name: 'Radhaus GmbH', legal_country_code: 'DE' },
          establishmentLegal: { commercial_name: 'Radhaus', legal_country_code: 'DE' },
          localeSettings: { locale: 'de', timezone: 'Europe/Berlin' },
          showOperator: false,
          paper: paperFor(48),
        }),
      )!,
    );
    expect(lines).toEqual(
      expect.arrayContaining([
        'Datum                           14.03.2025 10:05',
        'Beispielartikel                     B    24,00_€',
        'Beispielleistung                    A    30,00_€',
        'Karte                                    54,00_€',
        'MWST-AUFSTELLUNG (EUR)',
        'A                 7_%    28,04     1,96    30,00',
      ]),
    );
    expect(lines.some((row) => row.startsWith('Es bediente'))).toBe(false);
  });

  it('is not shown while the shop has neither a name nor a mention', () => {
    expect(sampleReceipt(input({ company: null, establishmentLegal: null, receiptFooter: '' }))).toBeNull();
    expect(sampleReceipt(input({ company: null, establishmentLegal: null, receiptFooter: 'Merci !' }))).not.toBeNull();
  });

  it('prices a shop in Guyane, which levies no VAT, at 0 % with its mention', () => {
    const lines = paperLines(sampleReceipt(input({ company: null, establishmentLegal: { legal_country_code: 'GF' }, receiptFooter: '' }))!);
    expect(lines).toEqual(expect.arrayContaining(['A    0_%   54,00    0,00   54,00', 'TVA non applicable, art. 294 du', '              CGI']));
  });
});
