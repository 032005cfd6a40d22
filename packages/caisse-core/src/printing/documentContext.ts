// What every document the till lays out needs to know about the shop: its country's rules, the
// language and formats of its documents, and who the shop is.
import { countryProfileOf } from '../countries/lookup.ts';
import type { CountryProfile } from '../countries/profile.ts';
import { isCurrencyCode, type CurrencyCode } from '../money/currencies.ts';
import { displayLocale } from '../money/displayLocale.ts';
import { DOCUMENT_LANGUAGES, type DocumentLanguage } from '../payments/labels.ts';
import { DOCUMENT_TEXTS, TRAINING_LABELS, fillLabel, type DocumentTexts } from './labels.ts';

/** What training documents print: the marking and who answers for the session. */
export interface TrainingMarking {
  readonly marking: string;
  readonly supervisorLine: string;
}

export interface DocumentContext {
  readonly profile: CountryProfile;
  /** The shop's legal country as given (upper-cased): overseas territories keep their own code. */
  readonly legalCountryCode: string;
  readonly locale: DocumentLanguage;
  /** The tag numbers and dates are formatted with. */
  readonly localeTag: string;
  readonly currency: CurrencyCode;
  readonly timezone: string;
  readonly texts: DocumentTexts;
  /** Present while a training session is open. */
  readonly training: TrainingMarking | null;
}

export interface DocumentContextInput {
  readonly legalCountryCode: string | null | undefined;
  readonly documentLocale: string | null | undefined;
  readonly timezone: string | null | undefined;
  readonly currency: string | null | undefined;
  readonly training?: { readonly supervisorName?: string | null } | null;
}

const isDocumentLanguage = (value: string): value is DocumentLanguage => (DOCUMENT_LANGUAGES as readonly string[]).includes(value);

/** The document language of a locale ("de-CH" is German), else the country's own, else French. */
function documentLanguageOf(locale: string | null | undefined, profile: CountryProfile): DocumentLanguage {
  const language = (locale ?? '').split('-')[0]!.trim().toLowerCase();
  if (isDocumentLanguage(language)) return language;
  return profile.officialLocales.find(isDocumentLanguage) ?? 'fr';
}

function trainingMarkingOf(profile: CountryProfile, locale: DocumentLanguage, supervisorName: string | null | undefined): TrainingMarking {
  const marking = profile.training.mode === 'allowed' && profile.training.marking.length > 0 ? profile.training.marking.join(' — ') : 'SIMULATION';
  const name = supervisorName?.trim();
  const labels = TRAINING_LABELS[locale];
  return { marking, supervisorLine: name ? fillLabel(labels.supervisedBy, name) : labels.unsupervised };
}

/** A zone the platform knows: formatting a date in any other would throw, and layouts never fail. */
function knownTimeZone(zone: string | null | undefined): string | null {
  const trimmed = zone?.trim();
  if (!trimmed) return null;
  try {
    new Intl.DateTimeFormat('en', { timeZone: trimmed });
    return trimmed;
  } catch {
    return null;
  }
}

export function documentContextOf(input: DocumentContextInput): DocumentContext {
  const legalCountryCode = (input.legalCountryCode ?? '').trim().toUpperCase();
  const profile = countryProfileOf(legalCountryCode);
  const locale = documentLanguageOf(input.documentLocale, profile);
  return {
    profile,
    legalCountryCode,
    locale,
    localeTag: displayLocale(locale, legalCountryCode),
    currency: isCurrencyCode(input.currency) ? input.currency : profile.defaults.currency,
    timezone: knownTimeZone(input.timezone) ?? profile.defaults.timezone,
    texts: DOCUMENT_TEXTS[locale],
    training: input.training ? trainingMarkingOf(profile, locale, input.training.supervisorName) : null,
  };
}

type Text = string | null | undefined;

/** The company document of the service (GET /company), as far as documents print it. */
export interface CompanyIdentity {
  readonly legal_name?: Text;
  readonly legal_form?: Text;
  readonly legal_country_code?: Text;
  readonly vat_regime?: Text;
  readonly registration_number?: Text;
  readonly registry_number?: Text;
  readonly registry_locality?: Text;
}

/** The establishment's legal record (GET /establishments/me/legal), as far as documents print it. */
export interface EstablishmentLegal {
  readonly commercial_name?: Text;
  readonly legal_country_code?: Text;
  /** The site's own number (the SIRET in France). */
  readonly registration_number?: Text;
  readonly activity_code?: Text;
  readonly address_line1?: Text;
  readonly address_line2?: Text;
  readonly postal_code?: Text;
  readonly city?: Text;
  readonly country?: Text;
  readonly website?: Text;
  readonly phone?: Text;
}

/** Who issues a document, one record per document. */
export interface LegalIdentity {
  readonly commercial_name: string | null;
  readonly establishment_name: string | null;
  readonly company_legal_name: string | null;
  readonly company_legal_form: string | null;
  readonly company_vat_regime: string | null;
  readonly company_registration_number: string | null;
  readonly company_registry_number: string | null;
  readonly company_registry_locality: string | null;
  readonly company_legal_country_code: string | null;
  readonly legal_country_code: string | null;
  /** The site number. */
  readonly registration_number: string | null;
  readonly activity_code: string | null;
  readonly address_line1: string | null;
  readonly address_line2: string | null;
  readonly postal_code: string | null;
  readonly city: string | null;
  readonly country: string | null;
  readonly website: string | null;
  readonly document_locale: string | null;
  readonly receipt_footer: string | null;
  readonly operator_first_name: string | null;
}

export interface LegalIdentityOptions {
  readonly receiptFooter?: Text;
  readonly operatorFirstName?: Text;
  readonly documentLocale?: Text;
}

/** Blank texts count as absent. */
const given = (text: Text): string | null => (text?.trim() ? text : null);

/** The shop's face from the establishment, its registration from the company. */
export function legalIdentityOf(
  company: CompanyIdentity | null | undefined,
  establishment: EstablishmentLegal | null | undefined,
  options: LegalIdentityOptions = {},
): LegalIdentity {
  return {
    commercial_name: given(establishment?.commercial_name),
    establishment_name: null,
    company_legal_name: given(company?.legal_name),
    company_legal_form: given(company?.legal_form),
    company_vat_regime: given(company?.vat_regime),
    company_registration_number: given(company?.registration_number),
    company_registry_number: given(company?.registry_number),
    company_registry_locality: given(company?.registry_locality),
    company_legal_country_code: given(company?.legal_country_code),
    legal_country_code: given(establishment?.legal_country_code),
    registration_number: given(establishment?.registration_number),
    activity_code: given(establishment?.activity_code),
    address_line1: given(establishment?.address_line1),
    address_line2: given(establishment?.address_line2),
    postal_code: given(establishment?.postal_code),
    city: given(establishment?.city),
    country: given(establishment?.country),
    website: given(establishment?.website),
    document_locale: given(options.documentLocale),
    receipt_footer: given(options.receiptFooter),
    operator_first_name: given(options.operatorFirstName),
  };
}
