import { describe, expect, it } from 'vitest';
import { documentContextOf } from './documentContext.ts';
import { paperFor } from './paper.ts';

describe('paperFor', () => {
  it.each([
    [48, 80, 11.238],
    [42, 80, 24.007],
    [32, 58, 14.106],
    [40, 80, 28.263],
  ])('%d columns print on %d mm paper with a margin of %f pt', (columns, widthMm, marginPt) => {
    const paper = paperFor(columns);
    expect(paper).toMatchObject({ columns, widthMm });
    expect(paper.marginPt).toBeCloseTo(marginPt, 2);
    expect(paper.fontSizePt).toBeCloseTo(7.0936, 4);
    expect(paper.rowHeightPt).toBeCloseTo(9.5764, 4);
  });
});

describe('documentContextOf', () => {
  it.each([
    ['a French shop', 'FR', 'fr', null, 'fr', 'fr-FR', 'EUR', 'Europe/Paris'],
    ['a Swiss shop writing German', 'ch', 'de-CH', 'CHF', 'de', 'de-CH', 'CHF', 'Europe/Zurich'],
    ['a shop in an unknown language', 'NL', 'tlh', 'XYZ', 'nl', 'nl-NL', 'EUR', 'Europe/Amsterdam'],
    ['a shop in Réunion', 'RE', null, 'EUR', 'fr', 'fr-FR', 'EUR', 'Europe/Paris'],
  ])('%s', (_, country, locale, currency, language, localeTag, currencyCode, timezone) => {
    const ctx = documentContextOf({ legalCountryCode: country, documentLocale: locale, timezone: null, currency });
    expect(ctx).toMatchObject({ locale: language, localeTag, currency: currencyCode, timezone, training: null });
  });

  it.each([
    ['a time zone of its own', 'America/Guadeloupe', 'America/Guadeloupe'],
    ['a misspelt one, which would make every date throw', 'Europe/Pariss', 'Europe/Paris'],
    ['a blank one', '  ', 'Europe/Paris'],
  ])('dates documents of a shop with %s', (_, given, used) => {
    expect(documentContextOf({ legalCountryCode: 'FR', documentLocale: 'fr', timezone: given, currency: 'EUR' }).timezone).toBe(used);
  });

  it.each([
    ['FR', 'fr', 'Claire', { marking: 'SIMULATION — FACTICE', supervisorLine: 'Entraînement — sous la responsabilité de Claire' }],
    ['DE', 'de', null, { marking: 'Trainingsbuchung', supervisorLine: 'Training' }],
    ['', 'en', ' Sam ', { marking: 'TRAINING', supervisorLine: 'Training — under the responsibility of Sam' }],
  ])('marks training documents of a shop in %j', (country, locale, supervisorName, training) => {
    expect(documentContextOf({ legalCountryCode: country, documentLocale: locale, timezone: null, currency: null, training: { supervisorName } }).training).toEqual(training);
  });
});
