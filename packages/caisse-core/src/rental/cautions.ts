import { z } from 'zod';
import { codedCents } from '../schemas/fields.ts';

/** How a rental deposit is taken: a hold on a card, a saved card charged later, a cheque kept, or cash. */
export const CAUTION_METHODS = ['card_hold', 'card_saved', 'cheque', 'cash'] as const;
export type CautionMethod = (typeof CAUTION_METHODS)[number];
export const CARD_CAUTION_METHODS: readonly CautionMethod[] = ['card_hold', 'card_saved'];

export const CAUTION_STATUSES = ['pending', 'held', 'capturing', 'active', 'released', 'captured', 'partly_captured', 'failed', 'canceled', 'expired'] as const;
export type CautionStatus = (typeof CAUTION_STATUSES)[number];
export const OPEN_CAUTION_STATUSES: readonly CautionStatus[] = ['pending', 'held', 'capturing'];
export const SETTLED_CAUTION_STATUSES: readonly CautionStatus[] = ['released', 'captured', 'partly_captured'];

/** The wording of the customer's consent to a later charge of a saved card, as the till shows it. */
export const MIT_CONSENT_VERSION = '2026-11-v1';

export const CAUTION_NATURES = ['indemnite', 'complement_prix'] as const;
export type CautionNature = (typeof CAUTION_NATURES)[number];

export const CAUTION_REASON_MAX = 500;
export const CAUTION_EXPECTED_MAX = 50;

export interface CautionRecord {
  id: string;
  order_id: string;
  method: CautionMethod;
  status: CautionStatus;
  held_cents: number;
  captured_cents: number;
  taken_at: string;
  failure_code: string | null;
}

const readerId = z.string({ error: 'CAUTION_INVALID' }).min(1, { error: 'CAUTION_INVALID' }).max(200, { error: 'CAUTION_INVALID' }).optional();

const common = {
  order_id: z.string({ error: 'ORDER_NOT_FOUND' }).min(1, { error: 'ORDER_NOT_FOUND' }).max(200, { error: 'ORDER_NOT_FOUND' }),
  amount_cents: codedCents('INVALID_AMOUNT', 'positive'),
  idempotency_key: z.string({ error: 'IDEMPOTENCY_KEY_REQUIRED' }).min(1, { error: 'IDEMPOTENCY_KEY_REQUIRED' }).max(200, { error: 'IDEMPOTENCY_KEY_REQUIRED' }),
  expected_active_caution_ids: z
    .array(z.string({ error: 'CAUTION_INVALID' }).max(200, { error: 'CAUTION_INVALID' }), { error: 'CAUTION_INVALID' })
    .max(CAUTION_EXPECTED_MAX, { error: 'CAUTION_INVALID' }),
};

/** A deposit as the till asks for it; each method carries its own fields and nothing else. */
export const cautionInputSchema = z.discriminatedUnion(
  'method',
  [
    z.strictObject({ ...common, method: z.literal('card_hold'), reader_id: readerId }, { error: 'CAUTION_INVALID' }),
    z.strictObject(
      {
        ...common,
        method: z.literal('card_saved'),
        reader_id: readerId,
        mit_consent: z.literal(true, { error: 'CAUTION_MIT_CONSENT_REQUIRED' }),
        mit_consent_version: z.literal(MIT_CONSENT_VERSION, { error: 'CAUTION_MIT_CONSENT_REQUIRED' }),
      },
      { error: 'CAUTION_INVALID' },
    ),
    z.strictObject(
      {
        ...common,
        method: z.literal('cheque'),
        cheque_number: z.string({ error: 'CAUTION_INVALID' }).trim().min(1, { error: 'CAUTION_INVALID' }).max(64, { error: 'CAUTION_INVALID' }),
        cheque_bank: z.string({ error: 'CAUTION_INVALID' }).trim().max(120, { error: 'CAUTION_INVALID' }).optional(),
      },
      { error: 'CAUTION_INVALID' },
    ),
    z.strictObject({ ...common, method: z.literal('cash') }, { error: 'CAUTION_INVALID' }),
  ],
  { error: 'CAUTION_METHOD_UNAVAILABLE' },
);
export type CautionInput = z.input<typeof cautionInputSchema>;
export type CautionRequest = z.output<typeof cautionInputSchema>;

export const cautionCaptureSchema = z.strictObject(
  {
    amount_cents: codedCents('INVALID_AMOUNT', 'positive'),
    nature: z.enum(CAUTION_NATURES, { error: 'CAUTION_NATURE_REQUIRED' }),
    reason: z.string({ error: 'CAUTION_REASON_REQUIRED' }).trim().min(1, { error: 'CAUTION_REASON_REQUIRED' }).max(CAUTION_REASON_MAX, { error: 'CAUTION_REASON_REQUIRED' }),
  },
  { error: 'CAUTION_INVALID' },
);
export type CautionCapture = z.input<typeof cautionCaptureSchema>;
export type CautionCaptureRequest = z.output<typeof cautionCaptureSchema>;

export const isOpenCaution = (caution: Pick<CautionRecord, 'status'>) => OPEN_CAUTION_STATUSES.includes(caution.status);
export const isCardCaution = (caution: Pick<CautionRecord, 'method'>) => CARD_CAUTION_METHODS.includes(caution.method);

/** Whether a deposit can still be released or captured: a card held, or a cheque or cash kept. */
export const isReleasable = (caution: Pick<CautionRecord, 'status'>) => caution.status === 'held' || caution.status === 'active';

/**
 * Why a capture of `amountCents` from this deposit is refused, or null: only a held deposit, never
 * above what it holds, and a cheque only whole (the bank cashes all of it or none).
 */
export function captureRefusal(caution: Pick<CautionRecord, 'status' | 'method' | 'held_cents'>, amountCents: number): string | null {
  if (!isReleasable(caution)) return 'CAUTION_NOT_HELD';
  if (!Number.isSafeInteger(amountCents) || amountCents <= 0) return 'INVALID_AMOUNT';
  if (amountCents > caution.held_cents) return 'CAUTION_AMOUNT_ABOVE_HELD';
  if (caution.method === 'cheque' && amountCents !== caution.held_cents) return 'CAUTION_CHEQUE_WHOLE_ONLY';
  return null;
}

/** The status a settled capture leaves: all of it taken, or part and the rest released. */
export const capturedStatus = (heldCents: number, capturedCents: number): CautionStatus => (capturedCents >= heldCents ? 'captured' : 'partly_captured');
