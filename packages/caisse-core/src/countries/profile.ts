import type { CurrencyCode } from '../money/currencies.ts';
import type { ExemptTreatment, VatRegime } from '../vat/vocabulary.ts';

/** Reference data for people maintaining the profiles; never shown to the till's users. */
export type ReviewState = 'verified' | 'needs_review';

export interface LegalReference {
  readonly reference: string;
  readonly review: ReviewState;
}

/** A printed text, by document language. */
export interface Mention extends LegalReference {
  readonly text: Readonly<Record<string, string>>;
}

export const REGISTRATION_FIELD_IDS = [
  'registrationNumber',
  'siteNumber',
  'registryNumber',
  'registryLocality',
  'activityCode',
] as const;
export type RegistrationFieldId = (typeof REGISTRATION_FIELD_IDS)[number];

export interface RegistrationField {
  readonly label: string;
  /** Asked for by the settings and attestation forms. */
  readonly shown: boolean;
  readonly placeholder?: string;
  /** Printed when stored although not asked. */
  readonly printsStored?: boolean;
}

export type RegistrationValues = Partial<Record<RegistrationFieldId, string | null | undefined>>;

export interface LegalForm {
  readonly short: string;
  readonly name: string;
  /** Legal-form codes of the national register that map to this form. */
  readonly registryCodes: readonly string[];
}

export interface VatRegimeEntry {
  readonly id: VatRegime;
  readonly label: string;
  readonly exempt: boolean;
  readonly exemptionMention: Mention | null;
}

export interface TreatmentEntry {
  readonly treatment: ExemptTreatment;
  readonly mention: Mention;
  /** The buyer's VAT number is printed under the mention. */
  readonly buyerNumberLine: boolean;
}

export interface TemplateRates {
  readonly standard: number;
  readonly reduced: number;
  readonly bicycle_repair: number;
}

export interface AgeRule extends LegalReference {
  readonly minimumAge: number;
}

/** A part of a trade-in seller's identity a country's register asks for. */
export type UsedGoodsIdentityField = 'full_name' | 'address' | 'id_document' | 'birth_date' | 'birth_place';

export interface CountryProfile {
  readonly code: string;
  readonly officialLocales: readonly string[];
  readonly defaults: { readonly currency: CurrencyCode; readonly timezone: string };
  readonly registration: {
    readonly fields: Readonly<Record<RegistrationFieldId, RegistrationField>>;
    readonly format: (values: RegistrationValues, language: string) => string[];
    readonly validateRegistrationNumber?: (value: string) => boolean;
    readonly validateSiteNumber?: (value: string) => boolean;
  };
  readonly company: {
    readonly legalForms: readonly LegalForm[];
    readonly registries: readonly string[];
    readonly vatNumberFrom?: (registrationNumber: string) => string | null;
  };
  readonly vat: {
    readonly numberLabel: Mention;
    readonly previewRates: readonly number[];
    readonly templateRates: TemplateRates;
    readonly validateNumber: (value: string) => boolean;
    readonly regimes: readonly VatRegimeEntry[];
    readonly marginSchemeMention: Mention | null;
    readonly cashAccountingMention: Mention | null;
    readonly debitsOptionMention: Mention | null;
    readonly operationCategoryMention: { readonly goods: Mention; readonly services: Mention; readonly mixed: Mention } | null;
    readonly treatments: readonly TreatmentEntry[];
  };
  readonly mentions: {
    readonly recoveryIndemnity: { readonly text: Mention; readonly amounts: readonly { readonly amountCents: number; readonly currency: CurrencyCode }[] } | null;
    readonly legalWarranty: Mention | null;
    readonly withoutPrejudice: Mention | null;
    readonly earlyPaymentDiscount: Mention | null;
    readonly consumerMediation: boolean;
    readonly producerResponsibility: boolean;
    readonly repairBonus: boolean;
    readonly shareCapital: boolean;
  };
  readonly fiscal: {
    readonly requirement: 'certification_required' | 'none';
    readonly schemes: readonly string[];
    readonly review: ReviewState;
  };
  readonly cashLimit: ({ readonly amountCents: number; readonly currency: CurrencyCode } & LegalReference) | null;
  readonly usedGoods: {
    readonly register: 'required' | 'not_required' | 'unknown';
    /** Whether the shop may buy used objects back at all; a country where it may not refuses trade-ins. */
    readonly tradeIns: 'offered' | 'off';
    /** The seller's identity fields the register must hold. */
    readonly identityFields: readonly UsedGoodsIdentityField[];
    readonly retentionYears: number | null;
    readonly resaleScheme: 'margin' | 'normal' | 'unknown';
    readonly references: readonly LegalReference[];
  };
  readonly ageRestriction: { readonly alcohol: AgeRule; readonly tobacco: AgeRule; readonly adult: AgeRule };
  readonly priceReductionReference: { readonly windowDays: number; readonly progressiveKeepsFirstAnchor: boolean } & LegalReference;
  readonly training: {
    readonly mode: 'allowed';
    readonly marking: readonly string[];
    readonly supervisorRequired: boolean;
  } & LegalReference;
}

/** "label value" for each field holding a value, in field order (the common print form). */
export function labelledRegistrationLines(
  fields: Readonly<Record<RegistrationFieldId, RegistrationField>>,
  values: RegistrationValues,
): string[] {
  return REGISTRATION_FIELD_IDS.flatMap((id) => {
    const value = values[id]?.trim();
    const field = fields[id];
    return value && (field.shown || field.printsStored) ? [`${field.label} ${value}`] : [];
  });
}

export const mention = (text: Readonly<Record<string, string>>, reference: string, review: ReviewState = 'needs_review'): Mention => ({
  text,
  reference,
  review,
});
