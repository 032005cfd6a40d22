import { z } from 'zod';
import { codedCents } from '../schemas/fields.ts';

/** Money entering or leaving the drawer outside a sale. */
export const CASH_DIRECTIONS = ['out', 'in', 'bank_deposit'] as const;
export type CashDirection = (typeof CASH_DIRECTIONS)[number];

/** Categories a cashier picks; `caution` is the service's own, for rental deposits. */
export const CASH_CATEGORIES = ['admin', 'supplies', 'food', 'bank', 'maintenance', 'other'] as const;
export type CashCategory = (typeof CASH_CATEGORIES)[number] | 'caution';

export const CASH_LABEL_MAX = 200;

/** A movement as the till sends it; the label is required for `other`. */
export const cashMovementInputSchema = z
  .object({
    amount_cents: codedCents('INVALID_CASH_AMOUNT', 'positive'),
    direction: z.enum(CASH_DIRECTIONS, { error: 'INVALID_CASH_DIRECTION' }),
    category: z.enum(CASH_CATEGORIES, { error: 'INVALID_CASH_CATEGORY' }),
    label: z
      .string({ error: 'INVALID_CASH_LABEL' })
      .trim()
      .max(CASH_LABEL_MAX, { error: 'INVALID_CASH_LABEL' })
      .transform((text) => (text === '' ? null : text))
      .nullable()
      .optional(),
    idempotency_key: z.string({ error: 'IDEMPOTENCY_KEY_REQUIRED' }).min(1).max(200),
  })
  .refine((input) => input.category !== 'other' || Boolean(input.label), { error: 'CASH_LABEL_REQUIRED', path: ['label'] });
export type CashMovementInput = z.input<typeof cashMovementInputSchema>;

export interface CashMovementRecord {
  id: string;
  amount_cents: number;
  direction: CashDirection;
  category: CashCategory;
  label: string | null;
  cash_session_id: string;
  /** Null while the session is open. */
  session_closed_at: string | null;
  supplier_payment: { invoice_id: string } | null;
  reverses_movement_id: string | null;
  reversed_by_movement_id: string | null;
  regularisation: { amount_cents: number; label: string | null } | null;
  operator_user_id: string | null;
  operator_name: string | null;
  terminal_id: string;
  terminal_label: string | null;
  created_at: string;
}

/**
 * A movement is cancelled once, by an opposite movement, while its session is open at this till;
 * a rental deposit, a supplier payment, a cancellation and a cancelled movement are not.
 */
export function canCancelMovement(movement: CashMovementRecord, openSessionId: string | null): boolean {
  return (
    movement.category !== 'caution' &&
    movement.supplier_payment === null &&
    movement.cash_session_id === openSessionId &&
    movement.session_closed_at === null &&
    movement.reverses_movement_id === null &&
    movement.reversed_by_movement_id === null
  );
}

/** Why the service refuses to cancel a movement, or null when it may be. */
export function cancelRefusal(movement: CashMovementRecord): string | null {
  if (movement.session_closed_at !== null) return 'CASH_MOVEMENT_SESSION_CLOSED';
  if (movement.reverses_movement_id !== null || movement.reversed_by_movement_id !== null) return 'CASH_MOVEMENT_ALREADY_REVERSED';
  if (movement.supplier_payment !== null) return 'CASH_MOVEMENT_IS_SUPPLIER_PAYMENT';
  if (movement.category === 'caution') return 'CASH_MOVEMENT_IS_CAUTION';
  return null;
}

// Values that are not an amount and a label at all are unreadable; a bad amount or label says which.
const regularisedValues = z.object(
  {
    amount_cents: codedCents('INVALID_CASH_AMOUNT', 'positive'),
    label: z.string({ error: 'INVALID_CASH_LABEL' }).trim().max(CASH_LABEL_MAX, { error: 'INVALID_CASH_LABEL' }).nullable(),
  },
  { error: 'REGULARISATION_UNREADABLE' },
);

/** A correction after the close: the values it starts from (checked against the service's), the new ones and why. */
export const cashMovementRegularisationSchema = z.object({
  previous: regularisedValues,
  next: regularisedValues,
  reason: z.string({ error: 'REGULARISATION_REASON_REQUIRED' }).trim().min(3, { error: 'REGULARISATION_REASON_REQUIRED' }).max(500, { error: 'REGULARISATION_REASON_REQUIRED' }),
});
export type CashMovementRegularisation = z.input<typeof cashMovementRegularisationSchema>;

/** The values a correction starts from: the last regularisation's, else the movement's own. */
export const currentValues = (movement: CashMovementRecord) => movement.regularisation ?? { amount_cents: movement.amount_cents, label: movement.label };

/**
 * The owner corrects a movement once its session is closed (before, it is cancelled instead);
 * never a rental deposit, a supplier payment, a cancellation or a cancelled movement.
 */
export function canRegularise(movement: CashMovementRecord, viewer: { owner: boolean; training: boolean }): boolean {
  return (
    viewer.owner &&
    !viewer.training &&
    movement.session_closed_at !== null &&
    movement.category !== 'caution' &&
    movement.supplier_payment === null &&
    movement.reverses_movement_id === null &&
    movement.reversed_by_movement_id === null
  );
}
