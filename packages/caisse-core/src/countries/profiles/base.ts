import type { CurrencyCode } from '../../money/currencies.ts';
import { isPlausibleVat } from '../validators.ts';
import {
  labelledRegistrationLines,
  mention,
  type AgeRule,
  type CountryProfile,
  type RegistrationField,
  type RegistrationFieldId,
  type VatRegimeEntry,
} from '../profile.ts';

const adultAge = (reference: string): AgeRule => ({ minimumAge: 18, reference, review: 'needs_review' });

export function regimes(smallBusinessLabel: string, smallBusinessMention: CountryProfile['vat']['regimes'][number]['exemptionMention']): VatRegimeEntry[] {
  return [
    { id: 'standard', label: 'Standard', exempt: false, exemptionMention: null },
    { id: 'small_business_exempt', label: smallBusinessLabel, exempt: true, exemptionMention: smallBusinessMention },
    { id: 'other', label: 'Other', exempt: false, exemptionMention: null },
  ];
}

export interface CountryBasics {
  readonly code: string;
  readonly officialLocales: readonly string[];
  readonly currency: CurrencyCode;
  readonly timezone: string;
  readonly previewRates: readonly [number, number];
  readonly fiscalSchemes: readonly string[];
  readonly registrationNumberLabel: string;
  readonly vatNumberLabel: string;
  readonly usedGoods: CountryProfile['usedGoods'];
  readonly trainingMarking: readonly string[];
}

/** Sections a country completes; an object section is merged over the base one. */
type Overrides = { readonly [Section in keyof CountryProfile]?: Partial<CountryProfile[Section]> };

const field = (label: string, shown: boolean, extra: Partial<RegistrationField> = {}): RegistrationField => ({ label, shown, ...extra });

/** A profile from a country's main values; each section may be completed by the country. */
export function countryProfile(basics: CountryBasics, overrides: Overrides = {}): CountryProfile {
  const fields: Record<RegistrationFieldId, RegistrationField> = {
    registrationNumber: field(basics.registrationNumberLabel, true),
    siteNumber: field('Site number', false),
    registryNumber: field('Registry number', false),
    registryLocality: field('Registry', false),
    activityCode: field('Activity code', false),
  };
  const [standard, reduced] = basics.previewRates;
  const base: CountryProfile = {
    code: basics.code,
    officialLocales: basics.officialLocales,
    defaults: { currency: basics.currency, timezone: basics.timezone },
    registration: { fields, format: (values) => labelledRegistrationLines(fields, values) },
    company: { legalForms: [], registries: [] },
    vat: {
      numberLabel: mention({ [basics.officialLocales[0] ?? 'en']: basics.vatNumberLabel }, 'national VAT law'),
      previewRates: basics.previewRates,
      templateRates: { standard, reduced, bicycle_repair: standard },
      validateNumber: isPlausibleVat,
      regimes: regimes('Small business exemption', null),
      marginSchemeMention: null,
      cashAccountingMention: null,
      debitsOptionMention: null,
      operationCategoryMention: null,
      treatments: [],
    },
    mentions: {
      recoveryIndemnity: null,
      legalWarranty: null,
      withoutPrejudice: null,
      earlyPaymentDiscount: null,
      consumerMediation: false,
      producerResponsibility: false,
      repairBonus: false,
      shareCapital: false,
    },
    fiscal: {
      requirement: basics.fiscalSchemes.length > 0 ? 'certification_required' : 'none',
      schemes: basics.fiscalSchemes,
      review: 'needs_review',
    },
    cashLimit: null,
    usedGoods: basics.usedGoods,
    ageRestriction: {
      alcohol: adultAge('national alcohol law'),
      tobacco: adultAge('national tobacco law'),
      adult: adultAge('national youth protection law'),
    },
    priceReductionReference: {
      windowDays: 30,
      progressiveKeepsFirstAnchor: true,
      reference: 'Directive 98/6/EC art. 6a',
      review: 'needs_review',
    },
    training: {
      mode: 'allowed',
      marking: basics.trainingMarking,
      supervisorRequired: false,
      reference: 'national till rules',
      review: 'needs_review',
    },
  };
  const merged = { ...base } as Record<string, unknown>;
  for (const [section, value] of Object.entries(overrides)) {
    const current = merged[section];
    merged[section] =
      value !== null && typeof value === 'object' && !Array.isArray(value) && current !== null && typeof current === 'object'
        ? { ...current, ...value }
        : value;
  }
  return merged as unknown as CountryProfile;
}

/** What a French register holds of a seller; other countries start from it. */
export const FRENCH_SELLER_IDENTITY: CountryProfile['usedGoods']['identityFields'] = ['full_name', 'address', 'id_document'];
// Where the register's content is not settled, the seller gives all that any of them asks for.
const FULL_SELLER_IDENTITY: CountryProfile['usedGoods']['identityFields'] = [...FRENCH_SELLER_IDENTITY, 'birth_date', 'birth_place'];

export function usedGoods(
  register: CountryProfile['usedGoods']['register'],
  resaleScheme: CountryProfile['usedGoods']['resaleScheme'],
  reference = 'national second-hand dealers law',
  { identityFields = FULL_SELLER_IDENTITY, retentionYears = 10 }: Partial<Pick<CountryProfile['usedGoods'], 'identityFields' | 'retentionYears'>> = {},
): CountryProfile['usedGoods'] {
  return {
    register,
    tradeIns: 'offered',
    identityFields,
    retentionYears,
    resaleScheme,
    references: [{ reference, review: 'needs_review' }],
  };
}
