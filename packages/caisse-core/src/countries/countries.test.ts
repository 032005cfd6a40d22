import { describe, expect, it } from 'vitest';
import { countryProfileOf, territoryVatOf, treatmentsOffered, COUNTRY_PROFILES } from './lookup.ts';
import {
  formatSiren, frenchVatNumberFrom, isPlausibleVat, isValidAustrianVat, isValidBelgianEnterprise, isValidBelgianVat, isValidBritishVat,
  isValidDutchVat, isValidFrenchVat, isValidGermanVat, isValidItalianVat, isValidLuxembourgVat, isValidPolishNip,
  isValidPolishVat, isValidPortugueseNif, isValidPortugueseVat, isValidSiren, isValidSiret, isValidSpanishVat,
  isValidSwissUid, isValidSwissVat, passesLuhn,
} from './validators.ts';

describe('lookup', () => {
  it.each([
    ['fr', 'FR'], ['GP', 'FR'], ['mq', 'FR'], ['GF', 'FR'], ['RE', 'FR'], ['YT', 'FR'], ['PM', 'FR'], ['BL', 'FR'], ['MF', 'FR'],
    ['NC', ''], ['US', ''], ['', ''], [null, ''], ['constructor', ''], ['CH', 'CH'],
  ])('reads %j with the profile %j', (code, profile) => {
    expect(countryProfileOf(code).code).toBe(profile);
  });

  it('gives every profile its currency and document language', () => {
    const summary = Object.fromEntries(
      Object.values(COUNTRY_PROFILES).map((p) => [p.code, `${p.defaults.currency} ${p.defaults.timezone} ${p.officialLocales.join('/')} ${p.vat.previewRates.join('/')}`]),
    );
    expect(summary).toEqual({
      AT: 'EUR Europe/Vienna de 20/10',
      BE: 'EUR Europe/Brussels fr/nl/de 21/6',
      CH: 'CHF Europe/Zurich fr/de/it 8.1/2.6',
      DE: 'EUR Europe/Berlin de 19/7',
      ES: 'EUR Europe/Madrid es 21/10',
      FR: 'EUR Europe/Paris fr 20/5.5',
      GB: 'GBP Europe/London en 20/5',
      IT: 'EUR Europe/Rome it 22/10',
      LU: 'EUR Europe/Luxembourg fr/de 17/8',
      MC: 'EUR Europe/Monaco fr 20/5.5',
      NL: 'EUR Europe/Amsterdam nl 21/9',
      PL: 'PLN Europe/Warsaw pl 23/8',
      PT: 'EUR Europe/Lisbon pt 23/6',
    });
    expect(countryProfileOf('').defaults).toEqual({ currency: 'EUR', timezone: 'Europe/Paris' });
  });

  it('keeps the cash ceiling and exempt treatments to France', () => {
    for (const profile of Object.values(COUNTRY_PROFILES)) {
      if (profile.code === 'FR') continue;
      expect(profile.cashLimit).toBeNull();
      expect(profile.vat.treatments).toEqual([]);
    }
    expect(countryProfileOf('FR').cashLimit).toMatchObject({ amountCents: 100000, currency: 'EUR' });
    expect(Object.values(COUNTRY_PROFILES).every((p) => p.ageRestriction.alcohol.minimumAge === 18)).toBe(true);
  });

  it('prices overseas shops with their territory rates', () => {
    expect(territoryVatOf('GP').templateRates).toEqual({ standard: 8.5, reduced: 2.1, bicycle_repair: 8.5 });
    expect(territoryVatOf('re').previewRates).toEqual([8.5, 2.1]);
    expect(territoryVatOf('GF').noVatMention?.text.fr).toBe('TVA non applicable, art. 294 du CGI');
    expect(territoryVatOf('YT').previewRates).toEqual([0]);
    expect(territoryVatOf('FR').templateRates).toEqual({ standard: 20, reduced: 5.5, bicycle_repair: 20 });
    expect(territoryVatOf('GP').noVatMention).toBeNull();
    expect(countryProfileOf('GP').vat.regimes[1]?.exemptionMention?.text.fr).toBe('TVA non applicable, art. 293 B du CGI');
  });

  it.each([
    ['FR', 'standard', ['eu_b2b_goods', 'export', 'eu_reverse_charge_services', 'non_eu_b2b_services', 'diplomatic']],
    ['GP', 'reel_normal', ['eu_b2b_goods', 'export', 'eu_reverse_charge_services', 'non_eu_b2b_services', 'diplomatic']],
    ['FR', 'small_business_exempt', []],
    ['GF', 'standard', []],
    ['YT', null, []],
    ['DE', 'standard', []],
  ] as const)('offers a %s shop under %s the treatments %j', (country, regime, expected) => {
    expect(treatmentsOffered(country, regime)).toEqual(expected);
  });
});

describe('French registration lines', () => {
  const format = countryProfileOf('FR').registration.format;
  it.each([
    ['registry number and SIRET', { siteNumber: '12345678200010', registryNumber: 'B 123 456 782', registryLocality: 'Paris', activityCode: '4764Z' },
      ['SIRET 12345678200010', 'RCS Paris B 123 456 782', 'Code NAF/APE 4764Z']],
    ['registry number, SIREN, no locality', { registrationNumber: '123456782', registryNumber: '123456782' }, ['SIREN 123456782', 'RCS 123456782']],
    ['SIREN and locality', { registrationNumber: '123456782', registryLocality: 'Lyon' }, ['RCS Lyon 123 456 782']],
    ['SIRET, SIREN and locality', { registrationNumber: '123456782', siteNumber: '12345678200010', registryLocality: 'Lyon' },
      ['SIRET 12345678200010', 'RCS Lyon 123 456 782']],
    ['SIREN alone', { registrationNumber: '123456782', activityCode: '  ' }, ['SIREN 123456782']],
    ['nothing', {}, []],
  ] as const)('%s', (_, values, expected) => {
    expect(format(values, 'fr')).toEqual(expected);
  });

  it('prints Belgian and Austrian lines in their own words', () => {
    const be = countryProfileOf('BE').registration.format;
    expect(be({ registrationNumber: '0403.170.701', registryLocality: 'Bruxelles' }, 'nl')).toEqual(['Ondernemingsnummer 0403.170.701', 'RPR Bruxelles']);
    expect(be({ registrationNumber: '0403.170.701' }, 'de')).toEqual(['Unternehmensnummer 0403.170.701']);
    expect(countryProfileOf('AT').registration.format({ registryNumber: '123456a', registryLocality: 'Wien' }, 'de')).toEqual(['FN 123456a Wien']);
  });
});

describe('number checks', () => {
  it.each([
    [passesLuhn, '123456782', true], [passesLuhn, '123456781', false], [passesLuhn, '12a', false],
    [isValidSiren, '123 456 782', true], [isValidSiren, '123456781', false], [isValidSiren, '12345678', false],
    [isValidSiret, '12345678200010', true], [isValidSiret, '12345678200011', false],
    // La Poste's numbers: a digit sum of 15 is valid although the Luhn check fails; 16 is not.
    [passesLuhn, '35600000000010', false], [isValidSiret, '35600000000010', true], [isValidSiret, '35600000000011', false],
    [isValidFrenchVat, 'FR11123456782', true], [isValidFrenchVat, 'FR12123456782', false], [isValidFrenchVat, 'fr 11 123 456 782', true],
    [isValidFrenchVat, 'FRAB123456782', true], [isValidFrenchVat, 'FRAB000456782', false], [isValidFrenchVat, 'FR11123456781', false],
    [isValidBelgianEnterprise, '0403.170.701', true], [isValidBelgianEnterprise, '403170701', true], [isValidBelgianEnterprise, '0403170702', false],
    [isValidBelgianEnterprise, '2403170701', false], [isValidBelgianVat, 'BE0403170701', true], [isValidBelgianVat, '0403170701', false],
    [isValidDutchVat, 'NL123456789B01', true], [isValidDutchVat, 'NL123456789X01', false],
    [isValidLuxembourgVat, 'LU15027442', true], [isValidLuxembourgVat, 'LU15027443', false],
    [isValidSwissUid, 'CHE-116.281.710', true], [isValidSwissUid, 'CHE-116.281.711', false], [isValidSwissVat, 'CHE-116.281.710 MWST', true],
    [isValidGermanVat, 'DE136695976', true], [isValidGermanVat, 'DE136695977', false],
    [isValidAustrianVat, 'ATU12345678', true], [isValidAustrianVat, 'AT12345678', false],
    [isValidItalianVat, 'IT00743110157', true], [isValidItalianVat, 'IT00743110158', false],
    [isValidSpanishVat, 'ESX1234567A', true], [isValidSpanishVat, 'ES1234567', false],
    [isValidPolishNip, '526-000-12-46', true], [isValidPolishNip, '5260001247', false], [isValidPolishVat, 'PL5260001246', true], [isValidPolishVat, '5260001246', false],
    [isValidPortugueseNif, '501964843', true], [isValidPortugueseNif, '501964844', false], [isValidPortugueseVat, 'PT501964843', true],
    [isValidBritishVat, 'GB123456789', true], [isValidBritishVat, 'XI123456789012', true], [isValidBritishVat, 'GBGD123', true], [isValidBritishVat, 'GB12345', false],
    [isPlausibleVat, 'SE556677889901', true], [isPlausibleVat, 'FR1234567890', false], [isPlausibleVat, 'X1', false],
  ] as const)('%o(%j) is %s', (check, value, expected) => {
    expect(check(value)).toBe(expected);
  });

  it('refuses a Swiss number whose check comes to 10, whatever its last digit', () => {
    expect([...'0123456789'].filter((digit) => isValidSwissUid(`CHE00000003${digit}`))).toEqual([]);
  });

  it('derives the VAT number of a SIREN', () => {
    expect(frenchVatNumberFrom('123456782')).toBe('FR11123456782');
    expect(frenchVatNumberFrom('123456781')).toBeNull();
    expect(formatSiren('123456782')).toBe('123 456 782');
    expect(countryProfileOf('FR').company.vatNumberFrom?.('123 456 782')).toBe('FR11123456782');
  });
});
