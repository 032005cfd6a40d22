/**
 * The messages the till and its customer displays exchange. The till sends one kind, `snapshot`
 * (the whole customer screen); displays send back the thirteen kinds of `DisplayToTillMessage`.
 * Amounts are integer minor units in fields ending in `Cents`.
 */

export const DISPLAY_PROTOCOL_VERSION = 1;

/** Anything a transport hands on: an object with a text `type`; the rest is read by its user. */
export interface DisplayEnvelope {
  readonly type: string;
  readonly v?: unknown;
  readonly [field: string]: unknown;
}

export function isDisplayEnvelope(value: unknown): value is DisplayEnvelope {
  return isRecord(value) && typeof value.type === 'string';
}

// ---- Till to display ---------------------------------------------------------------------

export interface DisplayShopSettings {
  welcomeLine1: string | null;
  welcomeLine2: string | null;
  thanksMessage: string | null;
  reviewUrl: string | null;
  reviewCaption: string | null;
  offerSelfEntry: boolean;
  offerLanguageMenu: boolean;
  offerReceiptEmail: boolean;
  offerReceiptQr: boolean;
}

export const DEFAULT_DISPLAY_SHOP_SETTINGS: Readonly<DisplayShopSettings> = Object.freeze({
  welcomeLine1: null,
  welcomeLine2: null,
  thanksMessage: null,
  reviewUrl: null,
  reviewCaption: null,
  offerSelfEntry: true,
  offerLanguageMenu: true,
  offerReceiptEmail: true,
  offerReceiptQr: true,
});

export interface DisplaySnapshot {
  shop: { name: string; logoUrl: string | null; settings: DisplayShopSettings };
  money: { currency: string; locale: string | null; legalCountryCode: string | null };
  screen: DisplayScreen;
}

/** `balance`, `deposit` and `conversion` are ticket contexts the display shows on their own. */
export type DisplayKind = 'sale' | 'exchange' | 'return' | 'balance' | 'deposit' | 'conversion';

export interface DisplayLine {
  /** "line-" and the line's index. */
  key: string;
  label: string;
  role: 'article' | 'balance' | 'deposit';
  quantity: number;
  /** Null for balance, deposit and context lines. */
  unitTtcCents: number | null;
  /** The reference unit price of a price rule. */
  referenceUnitTtcCents?: number;
  grossTtcCents: number;
  reductionCents: number;
  netTtcCents: number;
}

export interface DisplayReduction {
  kind: 'promo_code' | 'manual_discount' | 'deposit_paid';
  label: string;
  amountCents: number;
}

export interface DisplayTotals {
  reductions: DisplayReduction[];
  ecoPartCents: number;
  /** The total plus all reductions. */
  subtotalCents: number;
  totalTtcCents: number;
}

/** While articles are being returned. */
export interface DisplayReturned {
  refundCents: number;
  /** Null unless it is an exchange. */
  newTotalCents: number | null;
  toCollectCents: number | null;
  /** 0 unless it is an exchange. */
  owedCents: number;
}

export interface DisplayTradeIn {
  /** Each `key` is "trade-in-" and the object's index; an empty `label` leaves the object named by its `kind`. */
  objects: { key: string; label: string; kind?: string; valueCents: number }[];
  toCollectCents: number;
}

export interface DisplayPayment {
  /** "pay-" and the payment's index. */
  key: string;
  /** A wire payment method, or `cash_rounding`. */
  method: string;
  /** For cash, the amount received. */
  amountCents: number;
  cardLast4: string | null;
  /** The card brand's display name. */
  cardBrand?: string;
  schemeLabel?: string;
}

export type ReceiptMode = 'none' | 'print' | 'email' | 'qr';
export type ReceiptEmailState = 'awaiting-cashier' | 'sending' | 'sent' | 'failed';

export interface DisplayReceipt {
  /** The modes the customer may pick, in the till's order; empty until the cashier opens the choice. */
  offered: ReceiptMode[];
  mode: ReceiptMode | null;
  qrUrl: string | null;
  email: { address: string; state: ReceiptEmailState } | null;
  /** Whether the display may ask for marketing consent with the e-mail. */
  consentOffered: boolean;
}

export interface CartScreen {
  type: 'cart';
  kind: DisplayKind;
  lines: DisplayLine[];
  totals: DisplayTotals;
  returned?: DisplayReturned;
  tradeIn?: DisplayTradeIn;
}

export interface PaymentScreen extends Omit<CartScreen, 'type'> {
  type: 'payment';
  dueCents: number;
  paidCents: number;
  remainingCents: number;
  changeCents: number;
  receivedCents: number;
  terminalPending: boolean;
  terminalPendingCents: number;
  payments: DisplayPayment[];
}

export interface DoneScreen {
  type: 'done';
  /** "sale-" + receipt number, or "return-" + receipt number + "-" + the return's issue time in ms. */
  doneId: string;
  kind: DisplayKind;
  receiptNumber: string;
  totalTtcCents: number;
  changeCents: number;
  creditNote: { code: string; remainingCents: number } | null;
  /** Labels of the trade-in objects a return hands back. */
  tradeInReturned?: string[];
  receipt: DisplayReceipt;
}

export interface CardWaitScreen {
  type: 'card-wait';
  /** "card-wait-" and a random UUID. */
  requestId: string;
  purpose: 'caution_hold' | 'caution_saved';
  amountCents: number;
}

export interface SignatureScreen {
  type: 'signature';
  /** "signature-" and a random UUID. */
  requestId: string;
  kind: string;
  locale: string;
  title: string;
  summary: string;
  consentText: string;
  signerName: string;
  guardianName?: string;
  waiting: boolean;
}

export const SELF_ENTRY_FIELDS = ['firstName', 'lastName', 'email', 'phone'] as const;
export type SelfEntryField = (typeof SELF_ENTRY_FIELDS)[number];

export interface SelfEntryDraft {
  firstName: string;
  lastName: string;
  email: string;
  /** Two-letter country of the phone number. */
  phoneCountry: string;
  /** The national number as typed. */
  phoneNational: string;
  marketingOptIn: boolean;
  /** The field being typed. */
  field: SelfEntryField;
}

export interface SelfEntryScreen {
  type: 'self-entry';
  /** "self-entry-" and a random UUID. */
  entryId: string;
  waiting: boolean;
  phoneCountry: string;
  draft?: SelfEntryDraft;
}

export type DisplayScreen =
  | { type: 'idle' }
  | CartScreen
  | PaymentScreen
  | DoneScreen
  | CardWaitScreen
  | SignatureScreen
  | SelfEntryScreen;

export interface SnapshotMessage {
  v: 1;
  type: 'snapshot';
  seq: number;
  snapshot: DisplaySnapshot;
}

// ---- Display to till ---------------------------------------------------------------------

export type DisplayToTillMessage = { v: 1 } & (
  | { type: 'hello' }
  | { type: 'presence' }
  | { type: 'bye' }
  | { type: 'receipt-active'; doneId: string }
  | { type: 'receipt-choice'; doneId: string; mode: 'print' | 'qr' | 'none' }
  | { type: 'receipt-email'; doneId: string; email: string; marketingOptIn: boolean }
  | { type: 'self-entry-draft'; entryId: string; draft: SelfEntryDraft }
  | { type: 'self-entry-submit'; entryId: string; draft: SelfEntryDraft }
  | { type: 'self-entry-cancel'; entryId: string }
  | { type: 'self-entry-active'; entryId: string }
  | { type: 'signature-submit'; requestId: string; method: 'typed' }
  // The stroke text form as the display sent it: only the signature decoder may trust it.
  | { type: 'signature-submit'; requestId: string; method: 'drawn'; signature: unknown }
  | { type: 'signature-cancel'; requestId: string }
  | { type: 'signature-active'; requestId: string }
);

export type DisplayToTillType = DisplayToTillMessage['type'];
export type DisplayMessage = SnapshotMessage | DisplayToTillMessage;

// ---- The strict reader -------------------------------------------------------------------

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A field reader answers the field's value, or `undefined` when it is malformed. */
type FieldReader<T> = (value: unknown) => T | undefined;

const text: FieldReader<string> = (value) => (typeof value === 'string' ? value : undefined);
const flag: FieldReader<boolean> = (value) => (typeof value === 'boolean' ? value : undefined);
const oneOf =
  <T extends string>(...allowed: readonly T[]): FieldReader<T> =>
  (value) =>
    allowed.includes(value as T) ? (value as T) : undefined;

/** Reads every listed field; a fresh object holds only those, so nothing else travels further. */
function fields<T extends object>(readers: { [K in keyof T]: FieldReader<T[K]> }): FieldReader<T> {
  return (value) => {
    if (!isRecord(value)) return undefined;
    const out: Record<string, unknown> = {};
    for (const [name, read] of Object.entries(readers) as [string, FieldReader<unknown>][]) {
      const field = read(value[name]);
      if (field === undefined) return undefined;
      out[name] = field;
    }
    return out as T;
  };
}

const draft = fields<SelfEntryDraft>({
  firstName: text,
  lastName: text,
  email: text,
  phoneCountry: (value) => (typeof value === 'string' && /^[A-Z]{2}$/.test(value) ? value : undefined),
  phoneNational: text,
  marketingOptIn: flag,
  field: oneOf(...SELF_ENTRY_FIELDS),
});

type Body<T extends DisplayToTillType> = Omit<Extract<DisplayToTillMessage, { type: T }>, 'v' | 'type'>;

const BODIES: { [T in Exclude<DisplayToTillType, 'signature-submit'>]: FieldReader<Body<T>> } = {
  hello: fields({}),
  presence: fields({}),
  bye: fields({}),
  'receipt-active': fields({ doneId: text }),
  // E-mail is never chosen here: it arrives as `receipt-email` once an address is confirmed.
  'receipt-choice': fields({ doneId: text, mode: oneOf('print', 'qr', 'none') }),
  'receipt-email': fields({ doneId: text, email: text, marketingOptIn: flag }),
  'self-entry-draft': fields({ entryId: text, draft }),
  'self-entry-submit': fields({ entryId: text, draft }),
  'self-entry-cancel': fields({ entryId: text }),
  'self-entry-active': fields({ entryId: text }),
  'signature-cancel': fields({ requestId: text }),
  'signature-active': fields({ requestId: text }),
};

// A drawn signature is passed on as sent: the signature flow decodes it and falls back to the
// till's pad when it is unreadable, which a dropped message could not tell it.
const signatureSubmit: FieldReader<Body<'signature-submit'>> = (value) => {
  if (!isRecord(value)) return undefined;
  const head = fields({ requestId: text, method: oneOf('typed', 'drawn') })(value);
  if (!head) return undefined;
  if (head.method === 'typed') return { requestId: head.requestId, method: 'typed' };
  return 'signature' in value ? { requestId: head.requestId, method: 'drawn', signature: value.signature } : undefined;
};

/**
 * A display's message as the till may act on it, or null: wrong `v`, unknown `type`, a missing
 * or mistyped field. The result is a fresh object with the known fields only.
 */
export function readDisplayEnvelope(value: unknown): DisplayToTillMessage | null {
  if (!isDisplayEnvelope(value) || value.v !== DISPLAY_PROTOCOL_VERSION) return null;
  const bodies = BODIES as Record<string, FieldReader<object>>;
  const read = value.type === 'signature-submit' ? signatureSubmit : Object.hasOwn(bodies, value.type) ? bodies[value.type] : undefined;
  const body = read?.(value);
  return body ? ({ v: DISPLAY_PROTOCOL_VERSION, type: value.type, ...body } as DisplayToTillMessage) : null;
}
