import type { CustomerRecord } from '../customers.api.ts';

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
