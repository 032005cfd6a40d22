import { PAYMENT_METHOD_TRAITS, isPaymentMethod } from './methods.ts';

export interface RecordedPaymentLine {
  readonly id: string;
  readonly method: string;
  readonly payment_scheme?: string | null;
  readonly amount_cents: number;
  readonly received_cents?: number | null;
}

export interface NewPaymentLine {
  readonly method: string;
  readonly payment_scheme?: string | null;
  readonly amount_cents: number;
}

export type PaymentCorrectionCode =
  | 'PAYMENT_CORRECTION_TOTAL_CHANGED'
  | 'PAYMENT_CORRECTION_UNCHANGED'
  | 'PAYMENT_CORRECTION_METHOD_LOCKED';

/** Refusals only the service can give, shown by the journal. */
export const SERVICE_CORRECTION_CODES = [
  'PAYMENT_CORRECTION_SESSION_CLOSED',
  'PAYMENT_CORRECTION_DAY_SEALED',
  'PAYMENT_CORRECTION_BELOW_CARD_REFUNDED',
  'PAYMENT_CORRECTION_BELOW_TENDER_REFUNDED',
] as const;

export interface PaymentCorrectionDiff {
  /** Ids of the old lines to reverse. */
  readonly reverse: readonly string[];
  readonly insert: readonly NewPaymentLine[];
}

const lineKey = (line: NewPaymentLine): string => `${line.method}\u0000${line.payment_scheme ?? ''}\u0000${line.amount_cents}`;
const sum = (lines: readonly NewPaymentLine[]): number => lines.reduce((total, line) => total + line.amount_cents, 0);

/** Matches the lists as a multiset on method, scheme and amount: only what differs is reversed or inserted. */
export function diffPaymentCorrection(oldLines: readonly RecordedPaymentLine[], newLines: readonly NewPaymentLine[]): PaymentCorrectionDiff {
  const unmatched = new Map<string, RecordedPaymentLine[]>();
  for (const line of oldLines) {
    const key = lineKey(line);
    unmatched.set(key, [...(unmatched.get(key) ?? []), line]);
  }
  const insert: NewPaymentLine[] = [];
  for (const line of newLines) {
    const candidates = unmatched.get(lineKey(line));
    if (candidates && candidates.length > 0) candidates.shift();
    else {
      insert.push({
        method: line.method,
        amount_cents: line.amount_cents,
        ...(line.payment_scheme ? { payment_scheme: line.payment_scheme } : {}),
      });
    }
  }
  const left = new Set([...unmatched.values()].flat());
  return { reverse: oldLines.filter((line) => left.has(line)).map((line) => line.id), insert };
}

const correctable = (method: string): boolean => isPaymentMethod(method) && PAYMENT_METHOD_TRAITS[method].correctable;

/** The rule of a payment correction of a recorded sale, before the service's own checks. */
export function checkPaymentCorrection(
  oldLines: readonly RecordedPaymentLine[],
  newLines: readonly NewPaymentLine[],
): PaymentCorrectionCode | null {
  if (sum(oldLines) !== sum(newLines)) return 'PAYMENT_CORRECTION_TOTAL_CHANGED';
  const { reverse, insert } = diffPaymentCorrection(oldLines, newLines);
  if (reverse.length === 0 && insert.length === 0) return 'PAYMENT_CORRECTION_UNCHANGED';
  const reversed = oldLines.filter((line) => reverse.includes(line.id));
  // Change already handed back, or a line posted by a terminal or a code, cannot be rewritten.
  const locked =
    reversed.some((line) => !correctable(line.method) || (line.received_cents !== null && line.received_cents !== undefined)) ||
    insert.some((line) => !correctable(line.method));
  return locked ? 'PAYMENT_CORRECTION_METHOD_LOCKED' : null;
}

export interface CorrectionKindTraits {
  readonly target: 'sale' | 'refund' | 'session' | 'varies';
  readonly affectsSettlements: boolean;
  readonly sealGated: boolean;
  readonly drawerEffect: 'payment_line' | 'entry_column' | 'none';
}

export const CORRECTION_KIND_TRAITS = {
  payment_breakdown: { target: 'sale', affectsSettlements: true, sealGated: true, drawerEffect: 'payment_line' },
  sale_line_unit: { target: 'sale', affectsSettlements: false, sealGated: false, drawerEffect: 'none' },
  refund_settlement: { target: 'refund', affectsSettlements: true, sealGated: false, drawerEffect: 'entry_column' },
  vat_regularisation: { target: 'sale', affectsSettlements: false, sealGated: false, drawerEffect: 'none' },
  refund_payment_breakdown: { target: 'refund', affectsSettlements: true, sealGated: true, drawerEffect: 'entry_column' },
  opening_float: { target: 'session', affectsSettlements: false, sealGated: false, drawerEffect: 'none' },
  settlement_regularisation: { target: 'varies', affectsSettlements: true, sealGated: false, drawerEffect: 'entry_column' },
} as const satisfies Record<string, CorrectionKindTraits>;

export type CorrectionKind = keyof typeof CORRECTION_KIND_TRAITS;

export function isCorrectionKind(value: unknown): value is CorrectionKind {
  return typeof value === 'string' && Object.hasOwn(CORRECTION_KIND_TRAITS, value);
}

/** A settlement correction of a refund: aimed at a refund (or varying) and touching settlements. */
export function isRefundSettlementCorrection(kind: CorrectionKind): boolean {
  const traits: CorrectionKindTraits = CORRECTION_KIND_TRAITS[kind];
  return (traits.target === 'refund' || traits.target === 'varies') && traits.affectsSettlements;
}

export type CorrectionLanding = 'in_place' | 'regularise_drawer' | 'regularise_neutral';

/** In place while its session is open and its day unsealed; through the drawer once sealed; neutral once closed. */
export function correctionLanding(session: { readonly open: boolean; readonly daySealed: boolean }): CorrectionLanding {
  if (!session.open) return 'regularise_neutral';
  return session.daySealed ? 'regularise_drawer' : 'in_place';
}
