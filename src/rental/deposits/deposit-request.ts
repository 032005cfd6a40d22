import { MIT_CONSENT_VERSION, type CautionMethod } from '@tarvo/caisse-core';
import type { DepositRequest } from './deposit-key.ts';

/** What the cashier chose for a deposit. */
export interface DepositDraft {
  orderId: string;
  method: CautionMethod;
  amountCents: number;
  /** The booking's deposits the till believes standing: awaiting a card, held or kept. */
  activeCautionIds: readonly string[];
  /** A card method's reader, when the cashier chose one. */
  readerId?: string | null;
  chequeNumber?: string;
  chequeBank?: string;
}

/**
 * The request body for a deposit, each method with its own fields only. A saved card carries the
 * customer's consent to later charges, with the wording's version, always: the service refuses a
 * saved card without it.
 */
export function depositRequest(draft: DepositDraft): DepositRequest {
  const common = { order_id: draft.orderId, amount_cents: draft.amountCents, expected_active_caution_ids: [...draft.activeCautionIds] };
  const reader = draft.readerId ? { reader_id: draft.readerId } : {};
  switch (draft.method) {
    case 'card_hold':
      return { ...common, method: 'card_hold', ...reader };
    case 'card_saved':
      return { ...common, method: 'card_saved', ...reader, mit_consent: true as const, mit_consent_version: MIT_CONSENT_VERSION };
    case 'cheque': {
      const bank = draft.chequeBank?.trim();
      return { ...common, method: 'cheque', cheque_number: (draft.chequeNumber ?? '').trim(), ...(bank ? { cheque_bank: bank } : {}) };
    }
    case 'cash':
      return { ...common, method: 'cash' };
  }
}
