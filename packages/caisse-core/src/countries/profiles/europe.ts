import {
  isValidAustrianVat,
  isValidBelgianEnterprise,
  isValidBelgianVat,
  isValidBritishVat,
  isValidDutchKvk,
  isValidDutchVat,
  isValidGermanVat,
  isValidItalianVat,
  isValidLuxembourgVat,
  isValidPolishNip,
  isValidPolishVat,
  isValidPortugueseNif,
  isValidPortugueseVat,
  isValidSpanishVat,
  isValidSwissUid,
  isValidSwissVat,
} from '../validators.ts';
import { labelledRegistrationLines, mention, type RegistrationField, type RegistrationFieldId, type RegistrationValues } from '../profile.ts';
import { countryProfile, FRENCH_SELLER_IDENTITY, regimes, usedGoods } from './base.ts';

// The profiles other than France. Their mentions beyond the main values are reference data still
// to be reviewed by a local adviser; each carries its legal reference.

const registrationFields = (
  labels: Partial<Record<RegistrationFieldId, string>>,
): Record<RegistrationFieldId, RegistrationField> => ({
  registrationNumber: { label: labels.registrationNumber ?? 'Registration number', shown: true },
  siteNumber: { label: labels.siteNumber ?? 'Site number', shown: labels.siteNumber !== undefined },
  registryNumber: { label: labels.registryNumber ?? 'Registry number', shown: labels.registryNumber !== undefined },
  registryLocality: { label: labels.registryLocality ?? 'Registry', shown: labels.registryLocality !== undefined },
  activityCode: { label: labels.activityCode ?? 'Activity code', shown: labels.activityCode !== undefined },
});

/** Registration printed as "label value" lines, with the country's check of its company number. */
function labelledRegistration(labels: Partial<Record<RegistrationFieldId, string>>, validateRegistrationNumber: (value: string) => boolean) {
  const fields = registrationFields(labels);
  return { fields, format: (values: RegistrationValues) => labelledRegistrationLines(fields, values), validateRegistrationNumber };
}

const trimmed = (values: RegistrationValues, id: RegistrationFieldId): string => values[id]?.trim() ?? '';

const belgianFields = registrationFields({ registrationNumber: "Numéro d'entreprise (BCE / KBO)", registryLocality: 'RPM' });
const BELGIAN_LABELS: Record<string, readonly [string, string]> = {
  fr: ["N° d'entreprise", 'RPM'],
  nl: ['Ondernemingsnummer', 'RPR'],
  de: ['Unternehmensnummer', 'RJP'],
};

function formatBelgianRegistration(values: RegistrationValues, language: string): string[] {
  const [numberLabel, registryLabel] = BELGIAN_LABELS[language] ?? BELGIAN_LABELS.fr!;
  const lines: string[] = [];
  const number = trimmed(values, 'registrationNumber');
  const locality = trimmed(values, 'registryLocality');
  if (number) lines.push(`${numberLabel} ${number}`);
  if (locality) lines.push(`${registryLabel} ${locality}`);
  return lines;
}

const austrianFields = registrationFields({ registrationNumber: 'Steuernummer', registryNumber: 'Firmenbuchnummer', registryLocality: 'Firmenbuchgericht' });

function formatAustrianRegistration(values: RegistrationValues): string[] {
  const lines: string[] = [];
  const number = trimmed(values, 'registrationNumber');
  const registry = trimmed(values, 'registryNumber');
  const court = trimmed(values, 'registryLocality');
  if (number) lines.push(`Steuernummer ${number}`);
  if (registry) lines.push(court ? `FN ${registry} ${court}` : `FN ${registry}`);
  return lines;
}

const isValidGermanTaxNumber = (value: string): boolean => /^\d{10,13}$/.test(value.replace(/[\s/.-]/g, ''));
const isValidItalianFiscalCode = (value: string): boolean =>
  /^(?:[A-Z]{6}\d{2}[A-Z]\d{2}[A-Z]\d{3}[A-Z]|\d{11})$/.test(value.replace(/\s/g, '').toUpperCase());
const isValidSpanishNif = (value: string): boolean => /^[A-Z0-9]\d{7}[A-Z0-9]$/.test(value.replace(/[\s.-]/g, '').toUpperCase());
const isValidBritishCompanyNumber = (value: string): boolean => /^(?:\d{8}|[A-Z]{2}\d{6})$/.test(value.replace(/\s/g, '').toUpperCase());
const isValidLuxembourgMatricule = (value: string): boolean => /^\d{11}(?:\d{2})?$/.test(value.replace(/\s/g, ''));
const isValidMonacoNis = (value: string): boolean => /^\d{4}[A-Z]\d{5}$/.test(value.replace(/\s/g, '').toUpperCase());

export const AUSTRIA = countryProfile(
  {
    code: 'AT', officialLocales: ['de'], currency: 'EUR', timezone: 'Europe/Vienna', previewRates: [20, 10],
    fiscalSchemes: ['RKSV'], registrationNumberLabel: 'Steuernummer', vatNumberLabel: 'UID-Nr.',
    usedGoods: usedGoods('unknown', 'margin', '§ 24 UStG'), trainingMarking: ['Trainingsbuchung'],
  },
  {
    registration: { fields: austrianFields, format: formatAustrianRegistration },
    vat: {
      validateNumber: isValidAustrianVat,
      regimes: regimes('Kleinunternehmer', mention({ de: 'Umsatzsteuerbefreit – Kleinunternehmer gemäß § 6 Abs. 1 Z 27 UStG' }, '§ 6 Abs. 1 Z 27 UStG')),
      marginSchemeMention: mention({ de: 'Differenzbesteuerung – Gebrauchtgegenstände' }, '§ 24 UStG'),
    },
    training: { reference: 'RKSV § 7' },
  },
);

export const BELGIUM = countryProfile(
  {
    code: 'BE', officialLocales: ['fr', 'nl', 'de'], currency: 'EUR', timezone: 'Europe/Brussels', previewRates: [21, 6],
    fiscalSchemes: [], registrationNumberLabel: "Numéro d'entreprise (BCE / KBO)", vatNumberLabel: 'TVA',
    usedGoods: usedGoods('unknown', 'unknown'), trainingMarking: ['SIMULATION', 'TRAINING'],
  },
  {
    registration: {
      fields: belgianFields,
      format: formatBelgianRegistration,
      validateRegistrationNumber: isValidBelgianEnterprise,
    },
    vat: {
      numberLabel: mention({ fr: 'TVA', nl: 'btw', de: 'MwSt.' }, 'art. 53 § 2 du Code TVA'),
      validateNumber: isValidBelgianVat,
      regimes: regimes(
        'Régime de la franchise',
        mention(
          { fr: 'Régime particulier de franchise des petites entreprises', nl: 'Bijzondere vrijstellingsregeling kleine ondernemingen', de: 'Sonderregelung für Kleinunternehmen' },
          'art. 56bis du Code TVA',
        ),
      ),
      marginSchemeMention: mention({ fr: 'Régime particulier - Biens d’occasion', nl: 'Bijzondere regeling - Gebruikte goederen' }, 'art. 58 § 4 du Code TVA'),
    },
  },
);

export const SWITZERLAND = countryProfile(
  {
    code: 'CH', officialLocales: ['fr', 'de', 'it'], currency: 'CHF', timezone: 'Europe/Zurich', previewRates: [8.1, 2.6],
    fiscalSchemes: [], registrationNumberLabel: 'UID / IDE / IDI', vatNumberLabel: 'MWST-Nr.',
    usedGoods: usedGoods('unknown', 'unknown'), trainingMarking: ['SIMULATION', 'TRAINING'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'UID / IDE / IDI' }, (v) => isValidSwissUid(v)),
    vat: {
      numberLabel: mention({ fr: 'N° TVA', de: 'MWST-Nr.', it: 'N. IVA' }, 'art. 26 LTVA'),
      validateNumber: isValidSwissVat,
      regimes: regimes('Non assujetti (chiffre d’affaires < 100 000 CHF)', null),
    },
  },
);

export const GERMANY = countryProfile(
  {
    code: 'DE', officialLocales: ['de'], currency: 'EUR', timezone: 'Europe/Berlin', previewRates: [19, 7],
    fiscalSchemes: ['KassenSichV (TSE)'], registrationNumberLabel: 'Steuernummer', vatNumberLabel: 'USt-IdNr.',
    usedGoods: usedGoods('not_required', 'margin', '§ 25a UStG', { identityFields: ['full_name', 'address'] }), trainingMarking: ['Trainingsbuchung'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'Steuernummer', registryNumber: 'Handelsregister', registryLocality: 'Registergericht' }, isValidGermanTaxNumber),
    vat: {
      validateNumber: isValidGermanVat,
      regimes: regimes('Kleinunternehmer (§ 19 UStG)', mention({ de: 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.' }, '§ 19 UStG')),
      marginSchemeMention: mention({ de: 'Gebrauchtgegenstände/Sonderregelung' }, '§ 14a Abs. 6 UStG'),
    },
    training: { reference: 'AEAO zu § 146a' },
  },
);

export const SPAIN = countryProfile(
  {
    code: 'ES', officialLocales: ['es'], currency: 'EUR', timezone: 'Europe/Madrid', previewRates: [21, 10],
    fiscalSchemes: ['VERI*FACTU', 'TicketBAI'], registrationNumberLabel: 'NIF', vatNumberLabel: 'NIF-IVA',
    usedGoods: usedGoods('unknown', 'unknown', undefined, { retentionYears: 6 }), trainingMarking: ['SIMULACIÓN', 'FORMACIÓN'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'NIF' }, isValidSpanishNif),
    vat: {
      validateNumber: isValidSpanishVat,
      marginSchemeMention: mention({ es: 'Régimen especial de los bienes usados' }, 'art. 135 Ley 37/1992'),
    },
  },
);

export const UNITED_KINGDOM = countryProfile(
  {
    code: 'GB', officialLocales: ['en'], currency: 'GBP', timezone: 'Europe/London', previewRates: [20, 5],
    fiscalSchemes: [], registrationNumberLabel: 'Company number', vatNumberLabel: 'VAT Reg. No.',
    usedGoods: usedGoods('unknown', 'margin', 'VAT Notice 718'), trainingMarking: ['TRAINING'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'Company number' }, isValidBritishCompanyNumber),
    vat: {
      templateRates: { standard: 20, reduced: 5, bicycle_repair: 20 },
      validateNumber: isValidBritishVat,
      regimes: regimes('Not VAT registered', null),
      marginSchemeMention: mention({ en: 'Margin scheme: second-hand goods' }, 'VAT Notice 718'),
    },
  },
);

export const ITALY = countryProfile(
  {
    code: 'IT', officialLocales: ['it'], currency: 'EUR', timezone: 'Europe/Rome', previewRates: [22, 10],
    fiscalSchemes: ['RT', 'SdI'], registrationNumberLabel: 'Codice fiscale', vatNumberLabel: 'P.IVA',
    usedGoods: usedGoods('required', 'margin', 'art. 126 TULPS', { identityFields: [...FRENCH_SELLER_IDENTITY, 'birth_date'] }), trainingMarking: ['SIMULAZIONE', 'FORMAZIONE'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'Codice fiscale', registryNumber: 'REA' }, isValidItalianFiscalCode),
    vat: {
      validateNumber: isValidItalianVat,
      regimes: regimes('Regime forfettario', mention({ it: 'Operazione effettuata ai sensi dell’art. 1, commi 54-89, L. 190/2014' }, 'L. 190/2014')),
      marginSchemeMention: mention({ it: 'Regime del margine - beni di occasione' }, 'art. 36 D.L. 41/1995'),
    },
  },
);

export const LUXEMBOURG = countryProfile(
  {
    code: 'LU', officialLocales: ['fr', 'de'], currency: 'EUR', timezone: 'Europe/Luxembourg', previewRates: [17, 8],
    fiscalSchemes: [], registrationNumberLabel: 'Matricule', vatNumberLabel: 'TVA',
    usedGoods: usedGoods('unknown', 'margin', 'art. 56bis LTVA'), trainingMarking: ['SIMULATION', 'FORMATION'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'Matricule', registryNumber: 'RCS' }, isValidLuxembourgMatricule),
    vat: {
      validateNumber: isValidLuxembourgVat,
      regimes: regimes('Franchise', mention({ fr: 'Franchise de TVA, art. 57 LTVA' }, 'art. 57 LTVA')),
      marginSchemeMention: mention({ fr: 'Régime particulier - Biens d’occasion' }, 'art. 56bis LTVA'),
    },
  },
);

export const MONACO = countryProfile(
  {
    code: 'MC', officialLocales: ['fr'], currency: 'EUR', timezone: 'Europe/Monaco', previewRates: [20, 5.5],
    fiscalSchemes: [], registrationNumberLabel: 'NIS', vatNumberLabel: 'N° TVA',
    usedGoods: usedGoods('unknown', 'margin', 'Code des taxes, art. A-297'), trainingMarking: ['SIMULATION', 'FACTICE'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'NIS', registryNumber: 'RCI' }, isValidMonacoNis),
    vat: {
      templateRates: { standard: 20, reduced: 5.5, bicycle_repair: 20 },
      marginSchemeMention: mention({ fr: "Régime particulier - Biens d'occasion" }, 'Code des taxes, art. 87'),
    },
  },
);

export const NETHERLANDS = countryProfile(
  {
    code: 'NL', officialLocales: ['nl'], currency: 'EUR', timezone: 'Europe/Amsterdam', previewRates: [21, 9],
    fiscalSchemes: [], registrationNumberLabel: 'KvK-nummer', vatNumberLabel: 'Btw-id',
    usedGoods: usedGoods('unknown', 'margin', 'art. 28b Wet OB 1968'), trainingMarking: ['SIMULATIE', 'TRAINING'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'KvK-nummer' }, isValidDutchKvk),
    vat: {
      validateNumber: isValidDutchVat,
      regimes: regimes('Kleineondernemersregeling', mention({ nl: 'Vrijgesteld van btw – kleineondernemersregeling' }, 'art. 25 Wet OB 1968')),
      marginSchemeMention: mention({ nl: 'Margeregeling gebruikte goederen' }, 'art. 35a Wet OB 1968'),
    },
  },
);

export const POLAND = countryProfile(
  {
    code: 'PL', officialLocales: ['pl'], currency: 'PLN', timezone: 'Europe/Warsaw', previewRates: [23, 8],
    fiscalSchemes: ['Kasa fiskalna', 'KSeF'], registrationNumberLabel: 'NIP', vatNumberLabel: 'VAT UE',
    usedGoods: usedGoods('unknown', 'margin', 'art. 120 ustawy o VAT'), trainingMarking: ['SZKOLENIE', 'NIEFISKALNY'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'NIP', registryNumber: 'KRS' }, (v) => isValidPolishNip(v)),
    vat: {
      validateNumber: isValidPolishVat,
      regimes: regimes('Zwolnienie podmiotowe', mention({ pl: 'Zwolnienie z VAT na podstawie art. 113 ust. 1 ustawy o VAT' }, 'art. 113 ustawy o VAT')),
      marginSchemeMention: mention({ pl: 'Procedura marży - towary używane' }, 'art. 106e ust. 1 pkt 19 ustawy o VAT'),
    },
  },
);

export const PORTUGAL = countryProfile(
  {
    code: 'PT', officialLocales: ['pt'], currency: 'EUR', timezone: 'Europe/Lisbon', previewRates: [23, 6],
    fiscalSchemes: ['Software certificado', 'ATCUD', 'SAF-T (PT)'], registrationNumberLabel: 'NIPC', vatNumberLabel: 'NIF',
    usedGoods: usedGoods('unknown', 'margin', 'DL 199/96'), trainingMarking: ['SIMULAÇÃO', 'FORMAÇÃO'],
  },
  {
    registration: labelledRegistration({ registrationNumber: 'NIPC' }, (v) => isValidPortugueseNif(v)),
    vat: {
      validateNumber: isValidPortugueseVat,
      regimes: regimes('Regime de isenção (art. 53.º CIVA)', mention({ pt: 'IVA - regime de isenção (art. 53.º do CIVA)' }, 'art. 53.º CIVA')),
      marginSchemeMention: mention({ pt: 'IVA - regime da margem de lucro - bens em segunda mão' }, 'DL 199/96'),
    },
  },
);

export const DEFAULT_PROFILE = countryProfile({
  code: '', officialLocales: ['en'], currency: 'EUR', timezone: 'Europe/Paris', previewRates: [20, 10],
  fiscalSchemes: [], registrationNumberLabel: 'Registration number', vatNumberLabel: 'VAT',
  usedGoods: usedGoods('unknown', 'normal'), trainingMarking: ['TRAINING'],
});
