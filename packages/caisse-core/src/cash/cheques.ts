import { z } from 'zod';
import { codedCents, codedDay } from '../schemas/fields.ts';
import type { CautionStatus } from '../rental/cautions.ts';

export const CHEQUE_STATUSES = ['to_deposit', 'pending_due', 'deposited', 'rejected', 'in_caution', 'caution_returned'] as const;
export type ChequeStatus = (typeof CHEQUE_STATUSES)[number];

/** The state of the rental deposit a cheque is held for, when it is one. */

export const CHEQUE_REJECTION_REASONS = ['insufficient_funds', 'opposition', 'account_closed', 'irregular', 'other'] as const;
export type ChequeRejectionReason = (typeof CHEQUE_REJECTION_REASONS)[number];

export interface ChequeRecord {
  id: string;
  number: string | null;
  drawee_bank: string | null;
  drawer_name: string | null;
  /** The first day the cheque may go to the bank. */
  depositable_from: string;
  note: string | null;
  amount_cents: number;
  sale_id: string | null;
  receipt_number: string | null;
  taken_at: string;
  deposit_id: string | null;
  deposited_on: string | null;
  rejected_on: string | null;
  caution_status: CautionStatus | null;
}

const HELD: readonly CautionStatus[] = ['pending', 'held', 'capturing'];
const RETURNED: readonly CautionStatus[] = ['released', 'expired', 'failed'];

/** A captured deposit cheque is an ordinary cheque: the shop keeps it and banks it. */
const cautionOf = (cheque: Pick<ChequeRecord, 'caution_status'>) => (cheque.caution_status === 'captured' ? null : cheque.caution_status);

/** The cheque's status on the shop's day `today` (YYYY-MM-DD). */
export function chequeStatus(cheque: Pick<ChequeRecord, 'caution_status' | 'rejected_on' | 'deposited_on' | 'depositable_from'>, today: string): ChequeStatus {
  const caution = cautionOf(cheque);
  if (caution && HELD.includes(caution)) return 'in_caution';
  if (caution && RETURNED.includes(caution)) return 'caution_returned';
  if (cheque.rejected_on) return 'rejected';
  if (cheque.deposited_on) return 'deposited';
  return cheque.depositable_from > today ? 'pending_due' : 'to_deposit';
}

export type DepositBlock = 'held_as_caution' | 'caution_returned' | 'rejected' | 'already_deposited' | 'not_yet_due' | 'number_missing';

/** What stops a cheque from joining a deposit, in this order; null when it may. */
export function depositBlock(cheque: Pick<ChequeRecord, 'caution_status' | 'rejected_on' | 'deposited_on' | 'depositable_from' | 'number'>, today: string): DepositBlock | null {
  const caution = cautionOf(cheque);
  if (caution && HELD.includes(caution)) return 'held_as_caution';
  if (caution && RETURNED.includes(caution)) return 'caution_returned';
  if (cheque.rejected_on) return 'rejected';
  if (cheque.deposited_on) return 'already_deposited';
  if (cheque.depositable_from > today) return 'not_yet_due';
  if (!cheque.number?.trim()) return 'number_missing';
  return null;
}

/** The service's refusal code of each block. */
export const DEPOSIT_BLOCK_CODES: Record<DepositBlock, string> = {
  held_as_caution: 'CHEQUE_HELD_AS_CAUTION',
  caution_returned: 'CHEQUE_CAUTION_RETURNED',
  rejected: 'CHEQUE_ALREADY_REJECTED',
  already_deposited: 'CHEQUE_ALREADY_DEPOSITED',
  not_yet_due: 'CHEQUE_NOT_YET_DUE',
  number_missing: 'CHEQUE_NUMBER_MISSING',
};

/** A cheque as the service lists it: its status and what keeps it out of a deposit, both on the shop's day. */
export interface ListedCheque extends ChequeRecord {
  status: ChequeStatus;
  deposit_block: DepositBlock | null;
  rejection: { reason: ChequeRejectionReason; note: string | null; fee_cents: number } | null;
}

/** A deposit slip: the cheques it took to the bank, at their own amounts. */
export interface ChequeDepositRecord {
  id: string;
  deposited_on: string;
  note: string | null;
  total_cents: number;
  cheque_count: number;
  reversed_at: string | null;
  created_at: string;
}

/** Cheques taken after the chosen deposit day: allowed, but worth a warning. */
export const chequesTakenAfter = (cheques: readonly Pick<ChequeRecord, 'taken_at'>[], depositedOn: string) =>
  cheques.filter((cheque) => cheque.taken_at.slice(0, 10) > depositedOn).length;

export const chequeDepositBodySchema = z.object({
  cheque_ids: z.array(z.string({ error: 'CHEQUE_DEPOSIT_EMPTY' }).min(1).max(100), { error: 'CHEQUE_DEPOSIT_EMPTY' }).min(1, { error: 'CHEQUE_DEPOSIT_EMPTY' }).max(500),
  deposited_on: codedDay('INVALID_DEPOSIT_DATE'),
  note: z.string({ error: 'INVALID_NOTE' }).trim().max(500, { error: 'INVALID_NOTE' }).nullable().optional(),
});
export type ChequeDepositBody = z.input<typeof chequeDepositBodySchema>;

const optionalText = (max: number, code: string) => z.string({ error: code }).trim().max(max, { error: code }).transform((text) => (text === '' ? null : text)).nullable().optional();

export const chequePatchSchema = z.object({
  number: optionalText(34, 'INVALID_CHEQUE_NUMBER'),
  drawee_bank: optionalText(120, 'INVALID_DRAWEE_BANK'),
  drawer_name: optionalText(120, 'INVALID_DRAWER_NAME'),
  depositable_from: codedDay('INVALID_DEPOSITABLE_FROM').optional(),
  note: optionalText(500, 'INVALID_NOTE'),
});

export const chequeRejectionSchema = z
  .object({
    reason: z.enum(CHEQUE_REJECTION_REASONS, { error: 'INVALID_CHEQUE_REJECTION_REASON' }),
    rejected_on: codedDay('INVALID_REJECTION_DATE'),
    note: z.string({ error: 'INVALID_NOTE' }).trim().min(1, { error: 'INVALID_NOTE' }).max(500, { error: 'INVALID_NOTE' }).optional(),
    fee_cents: codedCents('INVALID_FEE', 'non_negative').optional(),
  })
  .refine((body) => body.reason !== 'other' || body.note !== undefined, { error: 'CHEQUE_REJECTION_NOTE_REQUIRED', path: ['note'] });
