// The wire payment methods and what each may do. Row order is the order of the method list;
// `zOrder` is the order of closures and reports.

export interface PaymentMethodTraits {
  /** `change`: more may be handed and the difference given back; `forfeit`: the shop keeps it. */
  readonly overTender: 'change' | 'forfeit' | 'none';
  readonly inDrawer: boolean;
  /** Counts against the country's cash ceiling. */
  readonly cashLimit: boolean;
  /** A recorded line may be replaced by a payment correction. */
  readonly correctable: boolean;
  readonly postedBy: 'operator' | 'terminal' | 'code' | 'system';
  readonly scheme: 'required' | 'none';
  /** The field identifying the instrument. */
  readonly reference: 'stripe_pi' | 'cheque_number' | 'credit_note_code' | 'gift_card_code' | null;
  /** The amount may be negative. */
  readonly signed: boolean;
  /** Default general-ledger account of the accounting export. */
  readonly defaultAccount: string;
  readonly zOrder: number;
}

const traits = (
  overTender: PaymentMethodTraits['overTender'],
  inDrawer: boolean,
  correctable: boolean,
  postedBy: PaymentMethodTraits['postedBy'],
  scheme: PaymentMethodTraits['scheme'],
  reference: PaymentMethodTraits['reference'],
  defaultAccount: string,
  zOrder: number,
): PaymentMethodTraits => ({
  overTender, inDrawer, cashLimit: inDrawer, correctable, postedBy, scheme, reference, signed: false, defaultAccount, zOrder,
});

export const PAYMENT_METHOD_TRAITS = {
  cash: traits('change', true, true, 'operator', 'none', null, '531', 0),
  card: traits('none', false, true, 'operator', 'none', null, '512', 1),
  card_stripe: traits('none', false, false, 'terminal', 'none', 'stripe_pi', '512', 2),
  app_payment: traits('none', false, true, 'operator', 'required', null, '512', 3),
  check: traits('none', false, true, 'operator', 'none', 'cheque_number', '5112', 4),
  transfer: traits('none', false, true, 'operator', 'none', null, '512', 5),
  credit_note: traits('none', false, false, 'code', 'none', 'credit_note_code', '4191', 8),
  meal_voucher: traits('forfeit', false, true, 'operator', 'none', null, '4671', 6),
  holiday_voucher: traits('forfeit', false, true, 'operator', 'none', null, '4671', 7),
  voucher: traits('forfeit', false, true, 'operator', 'required', null, '4671', 11),
  local_currency: traits('none', false, true, 'operator', 'required', null, '5118', 10),
  cash_rounding: { ...traits('none', false, false, 'system', 'none', null, '758', 9), signed: true },
  gift_card: traits('none', false, false, 'code', 'none', 'gift_card_code', '4191', 12),
  trade_in: traits('none', false, false, 'system', 'none', null, '607', 13),
} as const satisfies Record<string, PaymentMethodTraits>;

export type PaymentMethod = keyof typeof PAYMENT_METHOD_TRAITS;
export const PAYMENT_METHODS = Object.keys(PAYMENT_METHOD_TRAITS) as PaymentMethod[];

/** Payments taken online (bookings, payment links): not a till method, listed after all of them. */
export const ONLINE_METHOD = 'online';
export const ONLINE_Z_ORDER = Math.max(...Object.values(PAYMENT_METHOD_TRAITS).map((row) => row.zOrder)) + 1;

export function isPaymentMethod(value: unknown): value is PaymentMethod {
  return typeof value === 'string' && Object.hasOwn(PAYMENT_METHOD_TRAITS, value);
}

export function methodTraits(method: string): PaymentMethodTraits | null {
  return isPaymentMethod(method) ? PAYMENT_METHOD_TRAITS[method] : null;
}

/** Methods whose trait takes one of the given values (with over-tender, not correctable, system-posted…). */
export function methodsWhere<K extends keyof PaymentMethodTraits>(trait: K, values: readonly PaymentMethodTraits[K][]): PaymentMethod[] {
  return PAYMENT_METHODS.filter((method) => values.includes(PAYMENT_METHOD_TRAITS[method][trait]));
}

/** Closure and report order; `online` last. */
export function zOrderOf(method: string): number {
  return methodTraits(method)?.zOrder ?? ONLINE_Z_ORDER;
}
