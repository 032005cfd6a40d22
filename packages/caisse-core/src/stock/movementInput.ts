import { z } from 'zod';
import { codedCents, codedDay } from '../schemas/fields.ts';
import { isManualReason, manualReasonOf, reasonFitsDirection, type StockMovementReason } from './reasons.ts';

export const MAX_MOVEMENT_COMMENT = 1000;

const id = (code: string) => z.string({ error: code }).trim().min(1, { error: code }).max(100, { error: code });

/**
 * A movement recorded by hand. One code per field, then the rules between fields in this order:
 * the reason is manual, it fits the direction, a starting stock is an entry, then what the
 * reason allows and requires (purchase price, beneficiary and value, comment), then the carton date.
 */
export const stockMovementInputSchema = z
  .object({
    product_id: id('PRODUCT_REQUIRED'),
    variant_id: id('INVALID_VARIANT').nullable().optional(),
    quantity_delta: z
      .number({ error: 'INVALID_QUANTITY' })
      .int({ error: 'INVALID_QUANTITY' })
      .refine((value) => value !== 0 && Number.isSafeInteger(value), { error: 'INVALID_QUANTITY' }),
    reason: z.string({ error: 'REASON_NOT_MANUAL' }),
    comment: z
      .string({ error: 'INVALID_COMMENT' })
      .trim()
      .max(MAX_MOVEMENT_COMMENT, { error: 'INVALID_COMMENT' })
      .transform((text) => (text === '' ? null : text))
      .nullable()
      .optional(),
    unit_cost_cents: codedCents('INVALID_UNIT_COST', 'non_negative').optional(),
    beneficiary_customer_id: id('INVALID_BENEFICIARY').optional(),
    given_unit_value_ttc_cents: codedCents('GIVEN_VALUE_REQUIRED', 'positive').optional(),
    open_tracking: z.boolean({ error: 'INVALID_OPEN_TRACKING' }).optional(),
    best_before: codedDay('INVALID_BEST_BEFORE').optional(),
  })
  .superRefine((input, context) => {
    const fail = (path: string, message: string) => context.addIssue({ code: 'custom', path: [path], message });
    if (!isManualReason(input.reason)) return fail('reason', 'REASON_NOT_MANUAL');
    const direction = input.quantity_delta > 0 ? 'in' : 'out';
    if (!reasonFitsDirection(input.reason, direction)) return fail('reason', 'REASON_DIRECTION_MISMATCH');
    if (input.open_tracking && direction !== 'in') return fail('open_tracking', 'OPEN_TRACKING_NEEDS_ENTRY');
    const requires = manualReasonOf(input.reason)!.requires;
    if (input.unit_cost_cents !== undefined && input.reason !== 'purchase_receipt') return fail('unit_cost_cents', 'UNIT_COST_NOT_ALLOWED');
    if (requires === 'beneficiary_and_value') {
      if (input.beneficiary_customer_id === undefined) return fail('beneficiary_customer_id', 'BENEFICIARY_REQUIRED');
      if (input.given_unit_value_ttc_cents === undefined) return fail('given_unit_value_ttc_cents', 'GIVEN_VALUE_REQUIRED');
    } else if (input.beneficiary_customer_id !== undefined || input.given_unit_value_ttc_cents !== undefined) {
      return fail(input.beneficiary_customer_id !== undefined ? 'beneficiary_customer_id' : 'given_unit_value_ttc_cents', 'BENEFICIARY_NOT_ALLOWED');
    }
    if (requires === 'comment' && !input.comment) return fail('comment', 'COMMENT_REQUIRED');
    if (input.best_before !== undefined && direction !== 'out') return fail('best_before', 'BEST_BEFORE_ON_EXIT_ONLY');
  })
  .transform((input) => ({ ...input, reason: input.reason as StockMovementReason }));

export type StockMovementInput = z.input<typeof stockMovementInputSchema>;
export type StockMovementPayload = z.output<typeof stockMovementInputSchema>;

/** Whether a movement's quantity should come out of the stock rather than into it. */
export const directionOfDelta = (delta: number) => (delta > 0 ? ('in' as const) : ('out' as const));
