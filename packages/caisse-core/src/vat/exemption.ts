// Whether a ticket may be sold under a VAT exemption: the choices the cashier is given, the
// refusal of the one chosen, and the number check it owes. The till and the service read the
// same rules, so a ticket the till lets through is one the service records.

import { businessDayOf, startOfDayIn } from '../calendar/businessDay.ts';
import { treatmentFitsCustomer, type TreatmentCustomer } from './treatments.ts';
import { sameVatNumber, splitVatNumber } from './vatNumber.ts';
import { VAT_TREATMENT_TRAITS, type ExemptTreatment, type VatTreatment } from './vocabulary.ts';

export type LineScope = 'goods' | 'services' | 'rental';

/** Goods, services or rentals, by the article's kind. */
export function lineScopeOf(productType: string | null | undefined): LineScope {
  if (productType === 'consumable' || productType === 'system_free_sale') return 'goods';
  if (productType === 'service') return 'services';
  return 'rental';
}

export const VAT_REFUSAL_REASONS = [
  'not_offered',
  'scope',
  'no_customer',
  'customer_unfit',
  'vies_pending',
  'vies_required',
  'vies_invalid',
  'vies_stale',
  'vies_number',
  'vies_unverified',
  'right_missing',
  'quote_locked',
] as const;
export type VatRefusalReason = (typeof VAT_REFUSAL_REASONS)[number];

/** The cashier can act on these without changing the ticket: wait, or continue unverified. */
export function isSoftVatRefusal(reason: VatRefusalReason): boolean {
  return reason === 'vies_pending' || reason === 'vies_unverified';
}

export const VAT_CHECK_STATUSES = ['valid', 'invalid', 'unavailable'] as const;
export type VatCheckStatus = (typeof VAT_CHECK_STATUSES)[number];

/** One answer of the VAT number service, as the remote service gives it. */
export interface VatCheck {
  readonly id: string;
  readonly status: VatCheckStatus;
  readonly consulted_at: string;
  readonly country_code: string;
  readonly vat_number: string;
}

/** A check older than this no longer proves the number. */
export const VAT_CHECK_VALID_MS = 86_400_000;

const clashes = (treatment: VatTreatment, scope: LineScope): boolean => {
  const wanted = VAT_TREATMENT_TRAITS[treatment].scope;
  return (wanted === 'goods' && scope === 'services') || (wanted === 'services' && scope === 'goods');
};

export interface ExemptionChoices {
  readonly treatments: readonly ExemptTreatment[];
  /** Goods and services are mixed and a treatment was left out for it: the screen says so. */
  readonly mixedLinesHid: boolean;
}

/** The exempt treatments the cashier may pick for these lines and this customer. */
export function exemptionChoices(offered: readonly ExemptTreatment[], scopes: readonly LineScope[], customer: TreatmentCustomer | null): ExemptionChoices {
  if (scopes.length === 0 || scopes.includes('rental')) return { treatments: [], mixedLinesHid: false };
  const fitting = offered.filter((treatment) => treatmentFitsCustomer(treatment, customer));
  const treatments = fitting.filter((treatment) => !scopes.some((scope) => clashes(treatment, scope)));
  const mixed = scopes.includes('goods') && scopes.includes('services');
  return { treatments, mixedLinesHid: mixed && treatments.length < fitting.length };
}

/** The customer's VAT number as a check names it: split under the billing country, else the shop's. */
export function customerVatNumber(customer: TreatmentCustomer | null, shopCountry: string) {
  const text = customer?.vatNumber?.trim();
  if (!text) return null;
  return splitVatNumber(text, customer?.billingCountryCode?.trim() || shopCountry);
}

export interface ExemptionState {
  readonly treatment: VatTreatment;
  /** The shop may apply it: its country and the company's regime list it. */
  readonly shopOffers: boolean;
  readonly holdsRight: boolean;
  /** A document being paid fixed the treatment; its own right and offer were checked when it was made. */
  readonly locked: boolean;
  readonly scopes: readonly LineScope[];
  readonly customer: TreatmentCustomer | null;
  readonly shopCountry: string;
  /** The sale proves the exemption now (a deposit or a quote edit does not). */
  readonly owesEvidence: boolean;
  readonly check: VatCheck | null;
  readonly checking: boolean;
  readonly unverifiedAccepted: boolean;
  readonly now: Date;
}

/** Whether the treatment needs a number check for this sale. */
export const checkOwed = (state: Pick<ExemptionState, 'treatment' | 'owesEvidence'>): boolean =>
  VAT_TREATMENT_TRAITS[state.treatment].requiresVies && state.owesEvidence;

/** Why the chosen treatment cannot go through, the first reason in the order the cashier can act on them; null when it can. */
export function exemptionRefusal(state: ExemptionState): VatRefusalReason | null {
  const { treatment, customer } = state;
  if (treatment === 'standard') return null;
  if (!state.locked && (!state.shopOffers || !state.holdsRight)) return 'not_offered';
  const companyCustomer = customer?.type === 'company';
  if (state.scopes.includes('rental') || state.scopes.some((scope) => clashes(treatment, scope)) || (state.scopes.includes('services') && customer !== null && !companyCustomer)) {
    return 'scope';
  }
  if (customer === null) return 'no_customer';
  if (!treatmentFitsCustomer(treatment, customer)) return 'customer_unfit';
  if (!checkOwed(state)) return null;
  const { check } = state;
  if (check === null) return state.checking ? 'vies_pending' : 'vies_required';
  const current = customerVatNumber(customer, state.shopCountry);
  if (!sameVatNumber(current, { country: check.country_code, number: check.vat_number })) return 'vies_number';
  if (check.status === 'invalid') return 'vies_invalid';
  if (state.now.getTime() - Date.parse(check.consulted_at) > VAT_CHECK_VALID_MS) return 'vies_stale';
  if (check.status === 'unavailable' && !state.unverifiedAccepted) return 'vies_unverified';
  return null;
}

/** The reason a service refusal or a precheck blocker stands for, or null when the code is not a VAT one. */
export function vatRefusalOfCode(message: string): VatRefusalReason | null {
  if (message.includes('VAT_TREATMENT_NOT_OFFERED')) return 'not_offered';
  if (message.includes('VAT_EXEMPT_SCOPE')) return 'scope';
  if (message.includes('VAT_EXEMPT_RIGHT_MISSING')) return 'right_missing';
  if (message.includes('VAT_CUSTOMER_REQUIRED')) return 'no_customer';
  if (message.includes('VAT_CUSTOMER_UNFIT')) return 'customer_unfit';
  if (message.includes('QUOTE_TREATMENT_LOCKED')) return 'quote_locked';
  if (message.includes('VAT_VIES_REQUIRED')) return message.includes('unverified') ? 'vies_unverified' : 'vies_required';
  if (message.includes('VAT_CHECK_MISMATCH')) {
    if (message.includes('invalid')) return 'vies_invalid';
    return message.includes('stale') ? 'vies_stale' : 'vies_number';
  }
  return null;
}

/** The code and detail the service refuses a sale with for a reason; `vatRefusalOfCode` reads it back. */
export function vatRefusalCode(reason: VatRefusalReason): { code: string; detail?: string } {
  switch (reason) {
    case 'not_offered': return { code: 'VAT_TREATMENT_NOT_OFFERED' };
    case 'scope': return { code: 'VAT_EXEMPT_SCOPE' };
    case 'right_missing': return { code: 'VAT_EXEMPT_RIGHT_MISSING' };
    case 'quote_locked': return { code: 'QUOTE_TREATMENT_LOCKED' };
    case 'no_customer': return { code: 'VAT_CUSTOMER_REQUIRED' };
    case 'customer_unfit': return { code: 'VAT_CUSTOMER_UNFIT' };
    case 'vies_pending':
    case 'vies_required': return { code: 'VAT_VIES_REQUIRED' };
    case 'vies_unverified': return { code: 'VAT_VIES_REQUIRED', detail: 'unverified' };
    case 'vies_invalid': return { code: 'VAT_CHECK_MISMATCH', detail: 'invalid' };
    case 'vies_stale': return { code: 'VAT_CHECK_MISMATCH', detail: 'stale' };
    case 'vies_number': return { code: 'VAT_CHECK_MISMATCH', detail: 'number' };
  }
}

/** The last instant an export's proof is awaited: the end of the set month after the delivery month, in the shop's zone. */
export function exportProofDeadline(deliveredAt: Date, timeZone: string, monthsAfterDeliveryMonth = VAT_TREATMENT_TRAITS.export.proof!.monthsAfterDeliveryMonth): Date {
  const [year, month] = businessDayOf(deliveredAt, timeZone).split('-').map(Number) as [number, number];
  const following = new Date(Date.UTC(year, month + monthsAfterDeliveryMonth, 1)).toISOString().slice(0, 10);
  return new Date(startOfDayIn(following, timeZone).getTime() - 1);
}
