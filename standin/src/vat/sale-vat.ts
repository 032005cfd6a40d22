// A sale's VAT exemption as the service holds it: the treatment is checked with the till's own
// rules against the service's records (the shop's identity, the articles' kinds, the customer and
// the checks it answered), then kept with the sale, with an export proof to await for an export.

import {
  customerVatNumber,
  exemptionRefusal,
  exportProofDeadline,
  lineScopeOf,
  VAT_TREATMENT_TRAITS,
  vatRefusalCode,
  type VatRefusalReason,
  type VatTreatment,
} from '@tarvo/caisse-core';
import { customerOf } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import type { TicketCatalogue } from '../sales/ticket-check.ts';
import { shopCountryOf, shopTreatments } from './shop-vat.ts';
import { vatCheckOf } from './vat-checks.ts';

interface SaleVatRequest {
  readonly vat_treatment?: VatTreatment;
  readonly vat_check_id?: string | null;
  readonly vat_unverified_accepted?: boolean;
  readonly customer_id?: string | null;
}

export interface SaleVat {
  readonly treatment: VatTreatment;
  readonly checkId: string | null;
  readonly unverifiedAccepted: boolean;
  /** The customer's number the exemption stands on, as the check named it. */
  readonly customerVatNumber: string | null;
}

export interface SaleVatContext {
  readonly db: Db;
  readonly establishmentId: string;
  readonly mayExemptVat: boolean;
  readonly catalogue: TicketCatalogue;
  readonly now: Date;
}

type Judged = { vat: SaleVat; refusal: null } | { vat: null; refusal: VatRefusalReason };

function judge(context: SaleVatContext, request: SaleVatRequest): Judged {
  const treatment = request.vat_treatment ?? 'standard';
  const standard: SaleVat = { treatment: 'standard', checkId: null, unverifiedAccepted: false, customerVatNumber: null };
  if (treatment === 'standard') return { vat: standard, refusal: null };
  const { db, establishmentId } = context;
  if (!context.mayExemptVat) return { vat: null, refusal: 'right_missing' };
  const record = customerOf(db, establishmentId, request.customer_id ?? null);
  const customer = record && { type: record.customer_type ?? null, billingCountryCode: record.billing_country ?? null, vatNumber: record.vat_number ?? null };
  const check = request.vat_check_id ? vatCheckOf(db, establishmentId, request.vat_check_id) : null;
  const shopCountry = shopCountryOf(db, establishmentId);
  const refusal = exemptionRefusal({
    treatment,
    shopOffers: shopTreatments(db, establishmentId).includes(treatment as never),
    holdsRight: true,
    locked: false,
    scopes: [...context.catalogue.article.values()].map((article) => lineScopeOf(article.type)),
    customer,
    shopCountry,
    owesEvidence: true,
    check,
    // The service never has a check running for the till: an unanswered one is a missing one.
    checking: false,
    unverifiedAccepted: request.vat_unverified_accepted === true,
    now: context.now,
  });
  if (refusal) return { vat: null, refusal };
  const number = VAT_TREATMENT_TRAITS[treatment].requiresVies ? customerVatNumber(customer, shopCountry) : null;
  return {
    vat: {
      treatment,
      checkId: VAT_TREATMENT_TRAITS[treatment].requiresVies ? check!.id : null,
      unverifiedAccepted: check?.status === 'unavailable',
      customerVatNumber: number && `${number.country}${number.number}`,
    },
    refusal: null,
  };
}

const STATUS: Record<VatRefusalReason, number> = {
  not_offered: 403, right_missing: 403, scope: 422, no_customer: 422, customer_unfit: 422, quote_locked: 409,
  vies_pending: 409, vies_required: 409, vies_unverified: 409, vies_invalid: 409, vies_stale: 409, vies_number: 409,
};

/** The sale's treatment once it passes; a refusal otherwise, in the till's order. */
export function checkSaleVat(context: SaleVatContext, request: SaleVatRequest): SaleVat {
  const judged = judge(context, request);
  if (judged.vat) return judged.vat;
  const { code, detail } = vatRefusalCode(judged.refusal);
  throw new ApiError(STATUS[judged.refusal], code, detail);
}

/** The precheck's word on the treatment: the refusal's code and reason, or null. */
export function vatBlockerOf(context: SaleVatContext, request: SaleVatRequest): { code: string; reason: VatRefusalReason } | null {
  const judged = judge(context, request);
  if (!judged.refusal) return null;
  const { code, detail } = vatRefusalCode(judged.refusal);
  return { code: detail ? `${code}: ${detail}` : code, reason: judged.refusal };
}

/** What the sale's sealed entry says of its treatment, so that exports and closings read it from the chain. */
export const saleVatPayload = (vat: SaleVat) =>
  vat.treatment === 'standard' ? {} : { vat_treatment: vat.treatment, customer_vat_number: vat.customerVatNumber, vat_check_id: vat.checkId };

/** Keeps an exempt sale's treatment, and awaits the proof an export owes. */
export function recordSaleVat(db: Db, establishmentId: string, saleId: string, vat: SaleVat, soldAt: Date): void {
  if (vat.treatment === 'standard') return;
  db.prepare('INSERT INTO sale_vat (sale_id, treatment, vat_check_id, unverified_accepted) VALUES (?, ?, ?, ?)').run(
    saleId, vat.treatment, vat.checkId, vat.unverifiedAccepted ? 1 : 0,
  );
  const proof = VAT_TREATMENT_TRAITS[vat.treatment].proof;
  if (!proof) return;
  const deadline = exportProofDeadline(soldAt, shopTimeZone(db, establishmentId), proof.monthsAfterDeliveryMonth);
  db.prepare("INSERT INTO vat_proofs (id, establishment_id, sale_id, deadline_at, status) VALUES (?, ?, ?, ?, 'awaiting')").run(
    orderedId(), establishmentId, saleId, deadline.toISOString(),
  );
}
