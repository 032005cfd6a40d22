import { z } from 'zod';
import { checkPaymentScheme } from '../payments/schemes.ts';
import { codedUuid } from '../schemas/fields.ts';
import { REFUND_MODES, REFUND_REMAINDER_MODES, type RefundMode } from './refundModes.ts';
import { MAX_REFUND_REASON_NOTE, REFUND_REASON_CODES, refundModeNeedsReason, refundReasonNeedsNote } from './refundReasons.ts';

// Refusal codes: every check of a field carries one, the first failed check's code is the answer.

const MAX_ID_LENGTH = 100;
const MAX_REFUND_QUANTITY = 9_999;
const MAX_SELECTION = 500;

const quantity = z
  .number({ error: 'INVALID_REFUND_QUANTITY' })
  .int({ error: 'INVALID_REFUND_QUANTITY' })
  .min(1, { error: 'INVALID_REFUND_QUANTITY' })
  .max(MAX_REFUND_QUANTITY, { error: 'INVALID_REFUND_QUANTITY' });
const recordId = z.string({ error: 'INVALID_REFUND_LINE' }).min(1, { error: 'INVALID_REFUND_LINE' }).max(MAX_ID_LENGTH, { error: 'INVALID_REFUND_LINE' });

/** The serialised units of the line that come back, by their sale-line-unit id; none named leaves the choice to the service. */
const saleLineUnitIds = z.array(recordId, { error: 'INVALID_REFUND_LINE' }).max(MAX_REFUND_QUANTITY, { error: 'INVALID_REFUND_LINE' }).optional();

export const refundLineSchema = z.object({ sale_line_id: recordId, quantity, sale_line_unit_ids: saleLineUnitIds }, { error: 'INVALID_REFUND_LINE' });
export const refundPackSchema = z.object({ sale_pack_id: recordId, quantity }, { error: 'INVALID_REFUND_LINE' });

/** The lines and packs a refund takes back: at least one, each named once. */
export const refundSelectionFields = {
  lines: z.array(refundLineSchema, { error: 'INVALID_REFUND_LINES' }).max(MAX_SELECTION, { error: 'INVALID_REFUND_LINES' }).default([]),
  packs: z.array(refundPackSchema, { error: 'INVALID_REFUND_LINES' }).max(MAX_SELECTION, { error: 'INVALID_REFUND_LINES' }).default([]),
};

export const refundRemainderField = () => z.enum(REFUND_REMAINDER_MODES, { error: 'INVALID_REFUND_REMAINDER' }).nullish();

export const refundTenderSchema = z.object(
  {
    method: z.literal('app_payment', { error: 'INVALID_REFUND_TENDER' }),
    // Retired schemes stay refundable: the sale was paid while they were offered.
    payment_scheme: z
      .string({ error: 'INVALID_REFUND_TENDER' })
      .refine((slug) => checkPaymentScheme('app_payment', slug, { allowRetired: true }) === null, { error: 'INVALID_REFUND_TENDER' }),
  },
  { error: 'INVALID_REFUND_TENDER' },
);
export type RefundTenderBody = z.infer<typeof refundTenderSchema>;

export const refundReasonSchema = z.object(
  {
    code: z.enum(REFUND_REASON_CODES, { error: 'INVALID_REFUND_REASON' }),
    note: z.string({ error: 'INVALID_REFUND_REASON' }).trim().max(MAX_REFUND_REASON_NOTE, { error: 'INVALID_REFUND_REASON' }).nullish(),
  },
  { error: 'INVALID_REFUND_REASON' },
);
export type RefundReasonBody = z.infer<typeof refundReasonSchema>;

interface SelectionToCheck {
  readonly lines: readonly { readonly sale_line_id: string }[];
  readonly packs: readonly { readonly sale_pack_id: string }[];
}

const repeats = (ids: readonly string[]): boolean => new Set(ids).size !== ids.length;

/** The refusal of a selection as a whole, or null. */
export function refundSelectionRefusal({ lines, packs }: SelectionToCheck): 'INVALID_REFUND_LINES' | 'INVALID_REFUND_LINE' | 'DUPLICATE_REFUND_PACK' | null {
  if (lines.length + packs.length === 0) return 'INVALID_REFUND_LINES';
  // A line named twice would be refunded on two readings of what is left of it.
  if (repeats(lines.map((line) => line.sale_line_id))) return 'INVALID_REFUND_LINE';
  if (repeats(packs.map((pack) => pack.sale_pack_id))) return 'DUPLICATE_REFUND_PACK';
  return null;
}

/** The refusal of a reason for modes that require one, or of a reason lacking its comment, or null. */
export function refundReasonRefusal(reason: RefundReasonBody | null | undefined, required: boolean): 'REFUND_REASON_REQUIRED' | 'REFUND_REASON_NOTE_REQUIRED' | null {
  if (!reason) return required ? 'REFUND_REASON_REQUIRED' : null;
  return refundReasonNeedsNote(reason.code) && !reason.note ? 'REFUND_REASON_NOTE_REQUIRED' : null;
}

/** The refusal of a mode's terms: the app tender it needs, a reason where one is required, a comment the reason needs. */
export function refundTermsRefusal(
  mode: RefundMode,
  tender: RefundTenderBody | null | undefined,
  reason: RefundReasonBody | null | undefined,
): 'REFUND_TENDER_REQUIRED' | 'REFUND_REASON_REQUIRED' | 'REFUND_REASON_NOTE_REQUIRED' | null {
  if (mode === 'tender_manual' && !tender) return 'REFUND_TENDER_REQUIRED';
  return refundReasonRefusal(reason, refundModeNeedsReason(mode));
}

/**
 * Body of POST /sale/{saleEntryId}/refund. Every mode takes an idempotency key, so a refund whose
 * answer was lost is not recorded twice on retry; a card refund cannot go without one.
 */
export const journalRefundRequestSchema = z
  .object({
    mode: z.enum(REFUND_MODES, { error: 'INVALID_REFUND_MODE' }),
    ...refundSelectionFields,
    remainder_mode: refundRemainderField(),
    idempotency_key: codedUuid('INVALID_REFUND_KEY').nullish(),
    tender: refundTenderSchema.nullish(),
    reason: refundReasonSchema.nullish(),
    customer_ref: z.string({ error: 'INVALID_REFUND_CUSTOMER_REF' }).trim().max(MAX_REFUND_REASON_NOTE, { error: 'INVALID_REFUND_CUSTOMER_REF' }).nullish(),
  })
  .superRefine((body, context) => {
    const refusal =
      refundSelectionRefusal(body) ??
      (body.mode === 'card_back' && !body.idempotency_key ? 'CARD_REFUND_KEY_REQUIRED' : null) ??
      refundTermsRefusal(body.mode, body.tender, body.reason);
    if (refusal) context.addIssue({ code: 'custom', message: refusal });
  });
export type JournalRefundRequest = z.infer<typeof journalRefundRequestSchema>;
