// Who issued a document: the shop's name and address at the top, its legal mentions at the foot.
import { documentMentions } from '../countries/documentMentions.ts';
import { countryProfileOf } from '../countries/lookup.ts';
import type { RegistrationValues } from '../countries/profile.ts';
import { vatRegimeOf, type ExemptTreatment } from '../vat/vocabulary.ts';
import type { DocumentContext, LegalIdentity } from './documentContext.ts';
import type { ReceiptRowBuilder } from './rowBuilder.ts';

const trimmed = (text: string | null | undefined): string => text?.trim() ?? '';

/** The shop's commercial name, else the establishment's, else the company's legal name. */
export function headerNameOf(legal: LegalIdentity | null): string | null {
  if (!legal) return null;
  return [legal.commercial_name, legal.establishment_name, legal.company_legal_name].map(trimmed).find((name) => name !== '') ?? null;
}

const foldForm = (text: string): string => text.toLowerCase().replace(/[.\s]/g, '');

/** "Cycles Démo SAS" already ends with its form "S.A.S.", so the form is not added again. */
export function nameEndsWithForm(name: string, form: string): boolean {
  const nameWords = name.trim().split(/\s+/);
  const formWords = form.trim().split(/\s+/);
  const wanted = foldForm(form);
  const longest = Math.min(nameWords.length - 1, formWords.length + 2);
  for (let k = 1; k <= longest; k += 1) {
    if (foldForm(nameWords.slice(-k).join('')) === wanted) return true;
  }
  return false;
}

function legalNameLine(legal: LegalIdentity): string | null {
  const name = trimmed(legal.company_legal_name);
  if (!name) return null;
  const form = trimmed(legal.company_legal_form);
  return form && !nameEndsWithForm(name, form) ? `${name} - ${form}` : name;
}

const sameCountry = (a: string, b: string): boolean => a.toUpperCase() === b.toUpperCase();

/**
 * A company registered abroad prints its own country's registration first (without the site's
 * numbers), then the shop's site registration in the shop's country.
 */
function registrationLines(legal: LegalIdentity, shopCountry: string, language: string): string[] {
  const values: RegistrationValues = {
    registrationNumber: legal.company_registration_number,
    siteNumber: legal.registration_number,
    registryNumber: legal.company_registry_number,
    registryLocality: legal.company_registry_locality,
    activityCode: legal.activity_code,
  };
  const format = (country: string, shown: RegistrationValues) => countryProfileOf(country).registration.format(shown, language);
  const companyCountry = trimmed(legal.company_legal_country_code);
  if (!companyCountry || sameCountry(companyCountry, shopCountry)) return format(shopCountry, values);
  return [
    ...format(companyCountry, { ...values, siteNumber: null, activityCode: null }),
    ...format(shopCountry, { siteNumber: values.siteNumber, activityCode: values.activityCode }),
  ];
}

const placeOf = (legal: LegalIdentity): string => [trimmed(legal.postal_code), trimmed(legal.city)].filter(Boolean).join(' ');

function addressLines(legal: LegalIdentity): string[] {
  const place = placeOf(legal);
  const country = trimmed(legal.country);
  const placeLine = place && country ? `${place}, ${country}` : place || country;
  return [trimmed(legal.address_line1), trimmed(legal.address_line2), placeLine, trimmed(legal.website)].filter(Boolean);
}

export interface MentionFacts {
  /** The document holds margin-scheme goods. */
  readonly hasMarginLine: boolean;
  /** The treatment of the document's first exempt row. */
  readonly treatment: ExemptTreatment | null;
}

/** The mentions printed at the foot of a receipt, in print order. */
export function legalMentionsOf(ctx: DocumentContext, legal: LegalIdentity | null, facts: MentionFacts): string[] {
  const shopCountry = trimmed(legal?.legal_country_code) || ctx.legalCountryCode;
  const vatMentions = documentMentions({
    shopCountry,
    language: ctx.locale,
    registration: {},
    vatNumber: null,
    regime: legal ? vatRegimeOf(legal.company_vat_regime) : null,
    hasMarginLine: facts.hasMarginLine,
    treatment: facts.treatment,
    buyerVatNumber: null,
  }).vatMentions;
  if (!legal) return [...vatMentions];
  const nameLine = legalNameLine(legal);
  return [
    ...(nameLine ? [nameLine] : []),
    ...registrationLines(legal, shopCountry, ctx.locale),
    ...addressLines(legal),
    ...vatMentions,
    ...(trimmed(legal.receipt_footer) ? [trimmed(legal.receipt_footer)] : []),
  ];
}

/** Logo room, the name at double size, then the address and phone, each centred. */
export function appendShopHeader(builder: ReceiptRowBuilder, legal: LegalIdentity | null, hasLogo: boolean, phone: string | null | undefined): void {
  if (hasLogo) builder.logo();
  const name = headerNameOf(legal);
  if (name) builder.centred(name, 'double');
  if (legal) {
    for (const line of [trimmed(legal.address_line1), trimmed(legal.address_line2), placeOf(legal)]) if (line) builder.centred(line);
  }
  const number = trimmed(phone);
  if (number) builder.centred(`${builder.ctx.texts.phone} ${number}`);
}
