// The ticket's VAT exemption as the till settles it: the treatment a document being paid fixes,
// the choices the cashier is given, the refusal of the one chosen, the number check it owes and
// the fields the sale carries. The rules themselves are the shared core's, which the service reads too.

import {
  checkOwed,
  customerVatNumber,
  exemptionChoices,
  exemptionRefusal,
  isSoftVatRefusal,
  lineScopeOf,
  VAT_TREATMENT_TRAITS,
  type ExemptionChoices,
  type ExemptTreatment,
  type LineScope,
  type TreatmentCustomer,
  type VatCheck,
  type VatRefusalReason,
  type VatTreatment,
} from '@tarvo/caisse-core';
import { BLANK_VAT, type TicketCustomerRecord, type TicketState, type TicketVat } from '../ticket/ticket-state.ts';

/** The treatment a document being paid fixes: a quote's for its deposit or conversion, standard for a booking's balance. */
export function documentTreatment(ticket: Pick<TicketState, 'context'>): VatTreatment | null {
  switch (ticket.context?.kind) {
    case 'conversion': return ticket.context.context.vat_treatment;
    case 'deposit': return ticket.context.context.vatTreatment;
    case 'balance': return 'standard';
    default: return null;
  }
}

export const ticketTreatment = (ticket: Pick<TicketState, 'context' | 'vat'>): VatTreatment => documentTreatment(ticket) ?? ticket.vat.treatment;

export function ticketScopes(ticket: Pick<TicketState, 'cart' | 'packs'>): LineScope[] {
  return [...ticket.cart.map((line) => line.product.type), ...ticket.packs.flatMap((pack) => pack.choices.map((choice) => choice.product.type))].map(lineScopeOf);
}

export const treatmentCustomerOf = (customer: TicketCustomerRecord | null): TreatmentCustomer | null =>
  customer && { type: customer.customer_type ?? null, billingCountryCode: customer.billing_country ?? null, vatNumber: customer.vat_number ?? null };

/** A deposit and a quote edit only carry the treatment; the sale that settles the document proves it. */
const owesEvidence = (ticket: Pick<TicketState, 'context'>) => ticket.context?.kind !== 'deposit' && ticket.context?.kind !== 'quote_edit';

/** What the till knows beyond the ticket: the shop, the user and the check under way. */
export interface VatFacts {
  /** The exempt treatments the shop's country lists for the company's regime. */
  readonly shopTreatments: readonly ExemptTreatment[];
  readonly holdsRight: boolean;
  readonly shopCountry: string;
  readonly checking: boolean;
  readonly now: Date;
}

export interface TicketExemption {
  readonly treatment: VatTreatment;
  readonly locked: boolean;
  /** The treatments the cashier may pick; none while the treatment is locked or the user may not exempt. */
  readonly choices: ExemptionChoices;
  readonly refusal: VatRefusalReason | null;
  /** The refusal holds the ticket outright: the pay button stays off. */
  readonly blocks: boolean;
  readonly checkOwed: boolean;
}

export function ticketExemption(ticket: TicketState, facts: VatFacts): TicketExemption {
  const treatment = ticketTreatment(ticket);
  const locked = documentTreatment(ticket) !== null;
  const customer = treatmentCustomerOf(ticket.customer);
  const scopes = ticketScopes(ticket);
  const offered = locked || !facts.holdsRight ? [] : facts.shopTreatments;
  const refusal = exemptionRefusal({
    treatment,
    shopOffers: facts.shopTreatments.includes(treatment as ExemptTreatment),
    holdsRight: facts.holdsRight,
    locked,
    scopes,
    customer,
    shopCountry: facts.shopCountry,
    owesEvidence: owesEvidence(ticket),
    check: ticket.vat.check,
    checking: facts.checking,
    unverifiedAccepted: ticket.vat.unverifiedAccepted,
    now: facts.now,
  });
  return {
    treatment,
    locked,
    choices: exemptionChoices(offered, scopes, customer),
    refusal,
    blocks: refusal !== null && !isSoftVatRefusal(refusal),
    checkOwed: checkOwed({ treatment, owesEvidence: owesEvidence(ticket) }),
  };
}

/** The number a check would be asked for, or null when the customer has none that can be one. */
export function checkRequestOf(ticket: TicketState, shopCountry: string): { vat_number: string; country_code?: string; key: string } | null {
  const customer = treatmentCustomerOf(ticket.customer);
  const number = customerVatNumber(customer, shopCountry);
  if (!number || !ticket.customer) return null;
  const country = customer?.billingCountryCode?.trim().toUpperCase() || undefined;
  // The answer is for this customer, number, country and treatment: any change makes it stale.
  const key = [ticket.customer.id, number.country, number.number, country ?? '', ticketTreatment(ticket)].join('|');
  return { vat_number: `${number.country}${number.number}`, ...(country ? { country_code: country } : {}), key };
}

/** Whether the check should start by itself: owed, none held, none running, no error shown. */
export const startsCheckByItself = (exemption: TicketExemption, ticket: TicketState, state: { checking: boolean; errorShown: boolean }) =>
  exemption.checkOwed && exemption.refusal !== null && ticket.vat.check === null && !state.checking && !state.errorShown;

/** The ticket with an answer applied, or as it is when the answer came for a ticket that changed since it was asked. */
export function withCheckAnswer(ticket: TicketState, askedKey: string, check: VatCheck, shopCountry: string): TicketVat {
  return checkRequestOf(ticket, shopCountry)?.key === askedKey ? { ...ticket.vat, check, unverifiedAccepted: false } : ticket.vat;
}

/** Another treatment drops the check and the acceptance. */
export const withTreatment = (treatment: VatTreatment): TicketVat => ({ ...BLANK_VAT, treatment });

/** The VAT fields of the precheck and the sale. */
export function vatWireFields(ticket: TicketState) {
  const treatment = ticketTreatment(ticket);
  const check = ticket.vat.check;
  const owed = VAT_TREATMENT_TRAITS[treatment].requiresVies && owesEvidence(ticket);
  return {
    ...(treatment !== 'standard' && documentTreatment(ticket) === null ? { vat_treatment: treatment } : {}),
    ...(owed && check ? { vat_check_id: check.id } : {}),
    ...(owed && check?.status === 'unavailable' && ticket.vat.unverifiedAccepted ? { vat_unverified_accepted: true } : {}),
  };
}
