import { PAYMENT_METHOD_TRAITS, isPaymentMethod, type PaymentMethod } from './methods.ts';

/** The methods a scheme qualifies. */
export type SchemeKind = 'local_currency' | 'voucher' | 'app_payment';
export const SCHEME_KINDS: readonly SchemeKind[] = ['local_currency', 'voucher', 'app_payment'];

export interface PaymentScheme {
  readonly slug: string;
  readonly kind: SchemeKind;
  readonly displayName: string;
  /** Country the scheme is used in; null for all countries. */
  readonly country: string | null;
  readonly retired?: boolean;
}

const scheme = (slug: string, kind: SchemeKind, displayName: string, country: string | null): PaymentScheme => ({ slug, kind, displayName, country });

export const PAYMENT_SCHEMES: readonly PaymentScheme[] = [
  scheme('eusko', 'local_currency', 'Eusko', 'FR'),
  scheme('gonette', 'local_currency', 'Gonette', 'FR'),
  scheme('sol_violette', 'local_currency', 'Sol-Violette', 'FR'),
  scheme('moneko', 'local_currency', 'Moneko', 'FR'),
  scheme('doume', 'local_currency', 'Doume', 'FR'),
  scheme('cairn', 'local_currency', 'Cairn', 'FR'),
  scheme('florain', 'local_currency', 'Florain', 'FR'),
  scheme('zinne', 'local_currency', 'Zinne', 'BE'),
  scheme('wir', 'local_currency', 'WIR', 'CH'),
  scheme('kadeos', 'voucher', 'Kadéos', 'FR'),
  scheme('upcadhoc', 'voucher', 'UpCadhoc', 'FR'),
  scheme('pluxee_cadeaux', 'voucher', 'Chèques Pluxee Cadeaux', 'FR'),
  scheme('reka', 'voucher', 'Reka', 'CH'),
  scheme('eco_cheque_be', 'voucher', 'Éco-chèques', 'BE'),
  scheme('twint', 'app_payment', 'TWINT', 'CH'),
  scheme('bancontact_pay', 'app_payment', 'Bancontact Pay (ex-Payconiq)', 'BE'),
  scheme('wero', 'app_payment', 'Wero', null),
  scheme('blik', 'app_payment', 'BLIK', 'PL'),
];

export type SchemeLookup = (slug: string) => PaymentScheme | null;

const BY_SLUG = new Map(PAYMENT_SCHEMES.map((entry) => [entry.slug, entry]));
export const lookupScheme: SchemeLookup = (slug) => BY_SLUG.get(slug) ?? null;

export type SchemeCheckCode =
  | 'PAYMENT_SCHEME_NOT_ALLOWED'
  | 'PAYMENT_SCHEME_REQUIRED'
  | 'PAYMENT_SCHEME_UNKNOWN'
  | 'PAYMENT_SCHEME_KIND_MISMATCH'
  | 'PAYMENT_SCHEME_RETIRED';

/** Whether a payment line names a scheme exactly when its method needs one, of the right kind. */
export function checkPaymentScheme(
  method: PaymentMethod,
  slug: string | null | undefined,
  options: { readonly allowRetired?: boolean; readonly lookup?: SchemeLookup } = {},
): SchemeCheckCode | null {
  const required = PAYMENT_METHOD_TRAITS[method].scheme === 'required';
  const named = slug !== null && slug !== undefined && slug !== '';
  if (!required) return named ? 'PAYMENT_SCHEME_NOT_ALLOWED' : null;
  if (!named) return 'PAYMENT_SCHEME_REQUIRED';
  const entry = (options.lookup ?? lookupScheme)(slug);
  if (!entry) return 'PAYMENT_SCHEME_UNKNOWN';
  if (entry.kind !== method) return 'PAYMENT_SCHEME_KIND_MISMATCH';
  if (entry.retired && !options.allowRetired) return 'PAYMENT_SCHEME_RETIRED';
  return null;
}

export function schemeDisplayName(kind: string, slug: string, lookup: SchemeLookup = lookupScheme): string | null {
  const entry = lookup(slug);
  return entry && entry.kind === kind ? entry.displayName : null;
}

/** "method:slug", empty after the colon for a method without scheme. */
export function tenderKey(method: string, slug: string | null | undefined): string {
  return `${method}:${slug ?? ''}`;
}

/** A journal or report filter: a wire method, or the key of a method needing a scheme with a slug of that kind. */
export function isValidPaymentFilter(value: string, lookup: SchemeLookup = lookupScheme): boolean {
  if (isPaymentMethod(value)) return true;
  const colon = value.indexOf(':');
  if (colon < 0) return false;
  const method = value.slice(0, colon);
  const slug = value.slice(colon + 1);
  return isPaymentMethod(method) && PAYMENT_METHOD_TRAITS[method].scheme === 'required' && lookup(slug)?.kind === method;
}
