import { PAYMENT_METHOD_TRAITS, isPaymentMethod, type PaymentMethod } from './methods.ts';
import { checkPaymentScheme, lookupScheme, tenderKey, type SchemeCheckCode, type SchemeLookup } from './schemes.ts';

/** One entry of the shop's list of tenders offered at the till. */
export interface OfferedTender {
  readonly method: string;
  readonly payment_scheme: string | null;
  readonly scheme_label?: string | null;
}

/** Used until the shop's list has loaded, and offered under "hidden" when absent from it. */
export const BUILT_IN_TENDERS: readonly OfferedTender[] = (
  ['cash', 'card', 'card_stripe', 'check', 'meal_voucher', 'holiday_voucher', 'transfer', 'credit_note', 'gift_card'] as const
).map((method) => ({ method, payment_scheme: null }));

export const MAX_TENDERS = 24;

export type TenderListCode =
  | 'PAYMENT_TENDERS_EMPTY'
  | 'PAYMENT_TENDERS_TOO_MANY'
  | 'PAYMENT_TENDER_DUPLICATE'
  | 'PAYMENT_TENDER_BUILT_IN_REQUIRED'
  | 'INVALID_PAYMENT_TENDERS'
  | SchemeCheckCode;

const SYSTEM_POSTED = new Set<string>(['cash_rounding', 'trade_in']);

/** The check of a tender list, the same on both sides of the wire. */
export function checkTenderList(tenders: readonly OfferedTender[], lookup: SchemeLookup = lookupScheme): TenderListCode | null {
  if (tenders.length === 0) return 'PAYMENT_TENDERS_EMPTY';
  if (tenders.length > MAX_TENDERS) return 'PAYMENT_TENDERS_TOO_MANY';
  const keys = new Set<string>();
  for (const tender of tenders) {
    if (!isPaymentMethod(tender.method) || SYSTEM_POSTED.has(tender.method)) return 'INVALID_PAYMENT_TENDERS';
    const code = checkPaymentScheme(tender.method, tender.payment_scheme, { lookup });
    if (code) return code;
    const key = tenderKey(tender.method, tender.payment_scheme);
    if (keys.has(key)) return 'PAYMENT_TENDER_DUPLICATE';
    keys.add(key);
  }
  if (!tenders.some((tender) => !tender.payment_scheme)) return 'PAYMENT_TENDER_BUILT_IN_REQUIRED';
  return null;
}

/** What the cashier picks; `terminal` is the card terminal's wire `card_stripe`. */
export const TILL_TENDERS = [
  'cash', 'card', 'terminal', 'check', 'meal_voucher', 'holiday_voucher', 'transfer', 'credit_note', 'gift_card',
  'local_currency', 'voucher', 'app_payment',
] as const;
export type TillTender = (typeof TILL_TENDERS)[number];

export function wireMethodOf(tender: TillTender): PaymentMethod {
  return tender === 'terminal' ? 'card_stripe' : tender;
}

export function tillTenderOf(method: string): TillTender | null {
  const tender = method === 'card_stripe' ? 'terminal' : method;
  return (TILL_TENDERS as readonly string[]).includes(tender) ? (tender as TillTender) : null;
}

/** Screen label keys of the till tenders. */
export const TILL_TENDER_LABEL_KEYS: Readonly<Record<TillTender | 'trade_in', string>> = {
  cash: 'caisse.payment_cash',
  card: 'caisse.payment_card',
  terminal: 'caisse.method_terminal',
  check: 'caisse.payment_check',
  meal_voucher: 'caisse.payment_meal_voucher',
  holiday_voucher: 'caisse.payment_holiday_voucher',
  transfer: 'caisse.payment_transfer',
  credit_note: 'caisse.payment_credit_note',
  gift_card: 'caisse.payment_gift_card',
  local_currency: 'caisse.payment_local_currency',
  voucher: 'caisse.payment_voucher',
  app_payment: 'caisse.payment_app_payment',
  trade_in: 'caisse.payment_trade_in',
};

export interface TillTenderOption {
  readonly tender: TillTender;
  readonly paymentScheme: string | null;
  readonly schemeLabel: string | null;
  readonly key: string;
  /** Keyboard shortcut 1 to 9 of the first nine offered tenders. */
  readonly shortcut: number | null;
}

export interface OfferedTenders {
  readonly tenders: readonly TillTenderOption[];
  /** Enabled tender keys; null means no restriction (the list is still loading). */
  readonly enabledKeys: ReadonlySet<string> | null;
}

// Local currencies and vouchers are barred where the ticket's context refuses schemes; payment apps stay.
const BARRED_WITHOUT_SCHEMES = new Set<string>(['local_currency', 'voucher']);

/** The tenders the till offers from the shop's list (the built-in one while it loads). */
export function offeredTenders(
  shopList: readonly OfferedTender[] | null,
  options: { readonly schemesAllowed: boolean; readonly training: boolean },
): OfferedTenders {
  const tenders = (shopList ?? BUILT_IN_TENDERS).flatMap((entry): TillTenderOption[] => {
    const tender = tillTenderOf(entry.method);
    if (!tender || (tender === 'terminal' && options.training)) return [];
    const wire = wireMethodOf(tender);
    const needsScheme = PAYMENT_METHOD_TRAITS[wire].scheme === 'required';
    if (needsScheme !== Boolean(entry.payment_scheme)) return [];
    if (!options.schemesAllowed && entry.payment_scheme && BARRED_WITHOUT_SCHEMES.has(wire)) return [];
    const paymentScheme = entry.payment_scheme || null;
    return [{ tender, paymentScheme, schemeLabel: entry.scheme_label ?? null, key: tenderKey(wire, paymentScheme), shortcut: null }];
  }).map((option, index) => ({ ...option, shortcut: index < 9 ? index + 1 : null }));
  const enabledKeys = shopList === null ? (options.schemesAllowed ? null : new Set<string>()) : new Set(tenders.map((t) => t.key));
  return { tenders, enabledKeys };
}
