import { formatAmount } from '../money/format.ts';
import { isExemptRegime, type ExemptTreatment, type VatRegime } from '../vat/vocabulary.ts';
import { countryProfileOf, territoryVatOf, treatmentEntryOf } from './lookup.ts';
import type { Mention, RegistrationValues } from './profile.ts';

export interface DocumentMentionsInput {
  /** The shop's legal country; overseas territories keep their own code. */
  readonly shopCountry: string | null;
  readonly language: string;
  readonly registration: RegistrationValues;
  readonly vatNumber: string | null;
  readonly regime: VatRegime | null;
  readonly hasMarginLine: boolean;
  readonly treatment: ExemptTreatment | null;
  readonly buyerVatNumber: string | null;
}

export interface DocumentMentions {
  readonly registrationLines: readonly string[];
  readonly vatNumberLine: string | null;
  /** VAT mentions in print order: no-VAT territory or exempt regime, margin scheme, treatment. */
  readonly vatMentions: readonly string[];
  readonly buyerNumberLine: string | null;
  readonly recoveryIndemnity: string | null;
  readonly legalWarranty: string | null;
  readonly withoutPrejudice: string | null;
  readonly earlyPaymentDiscount: string | null;
  readonly flags: { readonly consumerMediation: boolean; readonly producerResponsibility: boolean; readonly repairBonus: boolean; readonly shareCapital: boolean };
}

/** A mention in the document language, else in the country's first document language. */
function textOf(mention: Mention | null, language: string, fallback: string): string | null {
  if (!mention) return null;
  return mention.text[language] ?? mention.text[fallback] ?? Object.values(mention.text)[0] ?? null;
}

/** What a shop prints on its documents, from its country's profile. */
export function documentMentions(input: DocumentMentionsInput): DocumentMentions {
  const profile = countryProfileOf(input.shopCountry);
  const fallback = profile.officialLocales[0] ?? 'en';
  const text = (mention: Mention | null): string | null => textOf(mention, input.language, fallback);
  const label = text(profile.vat.numberLabel);
  const vatNumberLine = input.vatNumber ? `${label} ${input.vatNumber}` : null;

  const vatMentions: string[] = [];
  const noVat = text(territoryVatOf(input.shopCountry).noVatMention);
  if (noVat) vatMentions.push(noVat);
  else if (isExemptRegime(input.regime)) {
    const regime = profile.vat.regimes.find((entry) => entry.id === input.regime);
    const mention = text(regime?.exemptionMention ?? null);
    if (mention) vatMentions.push(mention);
  }
  if (input.hasMarginLine) {
    const margin = text(profile.vat.marginSchemeMention);
    if (margin) vatMentions.push(margin);
  }
  const treatment = input.treatment ? treatmentEntryOf(input.shopCountry, input.treatment) : null;
  const treatmentMention = treatment ? text(treatment.mention) : null;
  if (treatmentMention) vatMentions.push(treatmentMention);
  const buyerNumberLine = treatment?.buyerNumberLine && input.buyerVatNumber ? `${label} ${input.buyerVatNumber}` : null;

  const indemnity = profile.mentions.recoveryIndemnity;
  const indemnityAmount = indemnity?.amounts[0];
  const recoveryIndemnity =
    indemnity && indemnityAmount
      ? (text(indemnity.text)?.replace('{0}', formatAmount(indemnityAmount.amountCents, indemnityAmount.currency, input.language)) ?? null)
      : null;

  const { consumerMediation, producerResponsibility, repairBonus, shareCapital } = profile.mentions;
  return {
    registrationLines: profile.registration.format(input.registration, input.language),
    vatNumberLine,
    vatMentions,
    buyerNumberLine,
    recoveryIndemnity,
    legalWarranty: text(profile.mentions.legalWarranty),
    withoutPrejudice: text(profile.mentions.withoutPrejudice),
    earlyPaymentDiscount: text(profile.mentions.earlyPaymentDiscount),
    flags: { consumerMediation, producerResponsibility, repairBonus, shareCapital },
  };
}

export type RegistrationCheckCode = 'INVALID_REGISTRATION_NUMBER' | 'INVALID_SITE_NUMBER' | 'INVALID_VAT_NUMBER';

export interface RegistrationProblem {
  readonly field: 'registrationNumber' | 'siteNumber' | 'vatNumber';
  readonly code: RegistrationCheckCode;
  readonly label: string;
}

/** Checks the asked-for registration fields and the VAT number with the country's validators; blanks are not judged. */
export function checkRegistration(country: string | null, values: RegistrationValues, vatNumber: string | null): RegistrationProblem[] {
  const profile = countryProfileOf(country);
  const { fields, validateRegistrationNumber, validateSiteNumber } = profile.registration;
  const problems: RegistrationProblem[] = [];
  const registrationNumber = values.registrationNumber?.trim();
  const siteNumber = values.siteNumber?.trim();
  if (fields.registrationNumber.shown && registrationNumber && validateRegistrationNumber && !validateRegistrationNumber(registrationNumber)) {
    problems.push({ field: 'registrationNumber', code: 'INVALID_REGISTRATION_NUMBER', label: fields.registrationNumber.label });
  }
  if (fields.siteNumber.shown && siteNumber && validateSiteNumber && !validateSiteNumber(siteNumber)) {
    problems.push({ field: 'siteNumber', code: 'INVALID_SITE_NUMBER', label: fields.siteNumber.label });
  }
  const vat = vatNumber?.trim();
  if (vat && !profile.vat.validateNumber(vat)) {
    problems.push({ field: 'vatNumber', code: 'INVALID_VAT_NUMBER', label: textOf(profile.vat.numberLabel, profile.officialLocales[0] ?? 'en', 'en') ?? 'VAT' });
  }
  return problems;
}
