import type { CustomerRecord } from '../customers.api.ts';
import type { TicketCustomerRecord } from '../../till/ticket/ticket-state.ts';
import { customerName, isCompany } from '../customer-name.ts';

export interface SheetRights {
  readonly canSell: boolean;
  readonly canEdit: boolean;
  readonly isOwner: boolean;
}

/** The actions a record offers: none once anonymised; export and erasure for owners only. */
export function sheetActions(customer: CustomerRecord, rights: SheetRights) {
  const active = customer.status !== 'anonymized';
  return {
    sell: active && rights.canSell,
    edit: active && rights.canEdit,
    export: active && rights.isOwner,
    anonymize: active && rights.isOwner,
  };
}

/** The customer as the till's ticket holds it. */
export function ticketCustomerOf(customer: CustomerRecord & { billing_country?: string | null }): TicketCustomerRecord {
  return {
    id: customer.id,
    name: customerName(customer),
    customer_group_id: customer.customer_group_id ?? null,
    customer_type: isCompany(customer) ? 'company' : 'individual',
    vat_number: customer.vat_number ?? null,
    billing_country: customer.billing_address?.country_code ?? customer.billing_country ?? null,
    email: customer.email ?? null,
  };
}
