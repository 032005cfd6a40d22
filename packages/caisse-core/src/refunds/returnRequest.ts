import { z } from 'zod';
import { codedUuid } from '../schemas/fields.ts';
import { returnPrecheckReplacementSchema, returnReplacementSchema } from '../schemas/saleBody.ts';
import { REFUND_MODES } from './refundModes.ts';
import { refundReasonSchema, refundRemainderField, refundSelectionFields, refundSelectionRefusal, refundTenderSchema, refundTermsRefusal } from './refundRequest.ts';
import { TRADE_IN_OUTCOMES } from './tradeInUnwind.ts';

const MAX_TRADE_IN_OBJECTS = 50;

const origin = z.object({ sale_entry_id: z.string({ error: 'INVALID_RETURN_ORIGIN' }).min(1, { error: 'INVALID_RETURN_ORIGIN' }).max(100, { error: 'INVALID_RETURN_ORIGIN' }) }, { error: 'INVALID_RETURN_ORIGIN' });

const tradeInOutcomes = z
  .array(
    z.object(
      {
        trade_in_id: z.string({ error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' }).min(1, { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' }).max(100, { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' }),
        outcome: z.enum(TRADE_IN_OUTCOMES, { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' }),
      },
      { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' },
    ),
    { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' },
  )
  .max(MAX_TRADE_IN_OBJECTS, { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' })
  .refine((outcomes) => new Set(outcomes.map((entry) => entry.trade_in_id)).size === outcomes.length, { error: 'RETURN_TRADE_IN_OUTCOMES_MISMATCH' })
  .default([]);

const returnFields = {
  origin,
  refund: z.object(refundSelectionFields, { error: 'INVALID_REFUND_LINES' }),
  settlement: z.enum(REFUND_MODES, { error: 'INVALID_RETURN_SETTLEMENT' }),
  remainder: refundRemainderField(),
  tender: refundTenderSchema.nullish(),
  reason: refundReasonSchema.nullish(),
  trade_in_outcomes: tradeInOutcomes,
};

type ReturnToCheck = z.infer<z.ZodObject<typeof returnFields>>;

/** The refusals that judge the return as a whole, in the order the till shows them. */
function refuseReturn(body: ReturnToCheck, context: z.RefinementCtx): void {
  const refusal = refundSelectionRefusal(body.refund) ?? refundTermsRefusal(body.settlement, body.tender, body.reason);
  if (refusal) context.addIssue({ code: 'custom', message: refusal });
}

/**
 * Body of POST /returns: the refund of the origin sale and, for an exchange, the new sale, recorded
 * together under one key.
 */
export const returnRequestSchema = z
  .object({
    idempotency_key: codedUuid('INVALID_RETURN_KEY'),
    ...returnFields,
    replacement: returnReplacementSchema.nullish(),
  })
  .superRefine(refuseReturn);
export type ReturnRequest = z.infer<typeof returnRequestSchema>;

/** Body of POST /returns/precheck: the same return, its new sale not yet paid, and nothing recorded. */
export const returnPrecheckRequestSchema = z
  .object({ ...returnFields, replacement: returnPrecheckReplacementSchema.nullish() })
  .superRefine(refuseReturn);
export type ReturnPrecheckRequest = z.infer<typeof returnPrecheckRequestSchema>;
