// The bodies of the corrections of recorded payments: a sale's payments corrected in place or
// regularised afterwards, a refund's legs corrected in place or regularised afterwards.

import { z } from 'zod';
import { codedCents } from '../schemas/fields.ts';
import { PAYMENT_METHOD_TRAITS, isPaymentMethod } from './methods.ts';
import { checkPaymentScheme } from './schemes.ts';

/** The most lines a sale's payments hold (as the sale itself takes). */
const MAX_LINES = 30;
/** Below 2^53 even once thirty such lines are summed. */
const MAX_LINE_CENTS = 250_000_000_000_000;
export const CORRECTION_REASON_MAX = 200;
export const REGULARISATION_REASON_MIN = 3;

const idempotencyKey = z.string({ error: 'IDEMPOTENCY_KEY_REQUIRED' }).min(1, { error: 'IDEMPOTENCY_KEY_REQUIRED' }).max(200, { error: 'IDEMPOTENCY_KEY_REQUIRED' });

/**
 * A payment line of a sale: a known method, its scheme exactly when the method needs one (retired
 * schemes allowed: a correction describes money already taken), a whole amount, positive unless
 * the method is signed.
 */
const paymentLine = (code: string) =>
  z
    .object(
      {
        method: z.string({ error: code }).refine(isPaymentMethod, { error: code }),
        amount_cents: codedCents(code).min(-MAX_LINE_CENTS, { error: code }).max(MAX_LINE_CENTS, { error: code }),
        payment_scheme: z.string({ error: code }).max(60, { error: code }).nullish(),
      },
      { error: code },
    )
    .refine((line) => !isPaymentMethod(line.method) || PAYMENT_METHOD_TRAITS[line.method].signed || line.amount_cents > 0, { error: code })
    .refine((line) => !isPaymentMethod(line.method) || checkPaymentScheme(line.method, line.payment_scheme, { allowRetired: true }) === null, { error: code });

const paymentLines = (code: string) => z.array(paymentLine(code), { error: code }).min(1, { error: code }).max(MAX_LINES, { error: code });

const optionalReason = (code: string) => z.string({ error: code }).trim().max(CORRECTION_REASON_MAX, { error: code }).nullish();

const regularisationReason = z
  .string({ error: 'REGULARISATION_REASON_REQUIRED' })
  .trim()
  .min(REGULARISATION_REASON_MIN, { error: 'REGULARISATION_REASON_REQUIRED' })
  .max(CORRECTION_REASON_MAX, { error: 'REGULARISATION_REASON_REQUIRED' });

/** Where a regularisation expects to land, as the till computed it; the service checks it again. */
const expectedTier = z.enum(['regularise_drawer', 'regularise_neutral'], { error: 'INVALID_PAYMENT_REGULARISATION' });

/** `POST /sales/{saleId}/payments`: the sale's whole list of payments as it should read. */
export const paymentCorrectionRequestSchema = z.object({
  payments: paymentLines('INVALID_PAYMENT_CORRECTION'),
  reason: optionalReason('INVALID_PAYMENT_CORRECTION'),
  idempotency_key: idempotencyKey,
});
export type PaymentCorrectionRequest = z.input<typeof paymentCorrectionRequestSchema>;

/** `POST /sale/{saleId}/payment-regularisations`: the payments the owner saw and the ones they should be. */
export const paymentRegularisationRequestSchema = z.object({
  previous: paymentLines('INVALID_PAYMENT_REGULARISATION'),
  next: paymentLines('INVALID_PAYMENT_REGULARISATION'),
  reason: regularisationReason,
  expected_tier: expectedTier,
  idempotency_key: idempotencyKey,
});
export type PaymentRegularisationRequest = z.input<typeof paymentRegularisationRequestSchema>;

/** The legs of a refund that can be moved: cash and the external card terminal. */
export const MOVABLE_REFUND_METHODS = ['cash', 'card_manual'] as const;
export type MovableRefundMethod = (typeof MOVABLE_REFUND_METHODS)[number];

const refundLegs = <Method extends string>(code: string, methods: z.ZodType<Method>) =>
  z
    .array(z.object({ method: methods, amount_cents: codedCents(code, 'positive').max(MAX_LINE_CENTS, { error: code }) }, { error: code }), { error: code })
    .min(1, { error: code })
    .max(MOVABLE_REFUND_METHODS.length, { error: code })
    .refine((legs) => new Set(legs.map((leg) => leg.method)).size === legs.length, { error: code });

/** `POST /sale/refund/{refundEntryId}/payments`: one or two legs, cash and the external terminal, each once. */
export const refundCorrectionRequestSchema = z.object({
  previous: refundLegs('INVALID_REFUND_CORRECTION', z.enum(MOVABLE_REFUND_METHODS, { error: 'INVALID_REFUND_CORRECTION' })),
  next: refundLegs('INVALID_REFUND_CORRECTION', z.enum(MOVABLE_REFUND_METHODS, { error: 'INVALID_REFUND_CORRECTION' })),
  reason: z.string({ error: 'INVALID_REFUND_CORRECTION' }).trim().min(1, { error: 'INVALID_REFUND_CORRECTION' }).max(CORRECTION_REASON_MAX, { error: 'INVALID_REFUND_CORRECTION' }).nullish(),
  idempotency_key: idempotencyKey,
});
export type RefundCorrectionRequest = z.input<typeof refundCorrectionRequestSchema>;

/** `POST /sale/refund/{refundEntryId}/payment-regularisations`: the refund's movable legs as they were and as they should be. */
export const refundRegularisationRequestSchema = z.object({
  previous: refundLegs('INVALID_PAYMENT_REGULARISATION', z.enum(MOVABLE_REFUND_METHODS, { error: 'INVALID_PAYMENT_REGULARISATION' })),
  next: refundLegs('INVALID_PAYMENT_REGULARISATION', z.enum(MOVABLE_REFUND_METHODS, { error: 'INVALID_PAYMENT_REGULARISATION' })),
  reason: regularisationReason,
  expected_tier: expectedTier,
  idempotency_key: idempotencyKey,
});
export type RefundRegularisationRequest = z.input<typeof refundRegularisationRequestSchema>;
