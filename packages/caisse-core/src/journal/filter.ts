// The journal's filter rule, shared by the screen, its saved views and the service's export.
import { ONLINE_METHOD } from '../payments/methods.ts';
import { isBookingBalance, isBookingSale, isOnlineEntry, isPlatformEntry, filterKindOf, type JournalChannel, type JournalEntry } from './entry.ts';

export interface JournalFilter {
  channel: JournalChannel;
  /** Empty: every kind. */
  kinds: ReadonlySet<string>;
  /** Method ids or scheme keys `method:scheme`; empty: every method. */
  methods: ReadonlySet<string>;
  operatorId?: string | null;
  registerId?: string | null;
}

const PLATFORM_LABEL_METHOD: Readonly<Record<string, string>> = {
  'Carte bleue': 'card',
  Espèces: 'cash',
  Chèques: 'check',
  'Chèque vacances': 'holiday_voucher',
  Virement: 'transfer',
  Autre: ONLINE_METHOD,
  'Boutique en ligne': ONLINE_METHOD,
  'Lien de paiement': ONLINE_METHOD,
  CARD: 'card',
  CB: 'card',
  CASH: 'cash',
  CHECK: 'check',
  CHECK_VACANCES: 'holiday_voucher',
  TRANSFER: 'transfer',
  OTHER: ONLINE_METHOD,
};

/** The method a rental-platform payment label stands for; an unknown label was paid online. */
export const platformLabelMethod = (label: string | undefined): string => (label && Object.hasOwn(PLATFORM_LABEL_METHOD, label) && PLATFORM_LABEL_METHOD[label]) || ONLINE_METHOD;

/** The method a refund's settlement leg gave the money back by. */
const REFUND_LEG_METHOD: Readonly<Record<string, string>> = {
  card: 'card_stripe',
  card_manual: 'card',
  tender_manual: 'tender_manual',
  other: 'other',
  cash: 'cash',
  credit_note: 'credit_note',
  stored_value_restore: 'gift_card',
  trade_in_return: 'trade_in',
};

const methodsOfSettlements = (entry: JournalEntry) => (entry.payload?.fiscal?.settlements ?? []).flatMap((row) => (row.method ? [row.method] : []));

export function entryMethods(entry: JournalEntry): Set<string> {
  if (isPlatformEntry(entry)) {
    const settled = methodsOfSettlements(entry);
    return new Set(settled.length > 0 ? settled : (entry.payload?.payments ?? []).map((payment): string => platformLabelMethod(payment.paymentMethod)));
  }
  if (entry.entry_type === 'sale') return new Set((entry.payload?.payments ?? []).flatMap((payment) => (payment.method ? [payment.method] : [])));
  if (entry.entry_type === 'refund') {
    const legs = entry.payload?.settlement?.legs ?? [];
    if (legs.length > 0) return new Set(legs.flatMap((leg) => { const method = leg.method && Object.hasOwn(REFUND_LEG_METHOD, leg.method) ? REFUND_LEG_METHOD[leg.method] : undefined; return method ? [method] : []; }));
    return new Set(methodsOfSettlements(entry));
  }
  return new Set();
}

/** `method:scheme` of each scheme payment; only sales carry them. */
export function entrySchemeKeys(entry: JournalEntry): Set<string> {
  if (entry.entry_type !== 'sale' || isPlatformEntry(entry)) return new Set();
  return new Set((entry.payload?.payments ?? []).flatMap((payment) => (payment.method && payment.payment_scheme ? [`${payment.method}:${payment.payment_scheme}`] : [])));
}

const COUNTER_TYPES: ReadonlySet<string> = new Set(['sale', 'refund', 'session_open', 'session_close', 'z_closure']);

export function inChannel(entry: JournalEntry, channel: JournalChannel): boolean {
  if (channel === 'counter') return COUNTER_TYPES.has(entry.entry_type) && !isOnlineEntry(entry) && !isBookingBalance(entry);
  if (channel === 'online') return isOnlineEntry(entry) || isBookingSale(entry);
  return true;
}

export function matchesJournalFilter(entry: JournalEntry, filter: JournalFilter): boolean {
  if (filter.operatorId && entry.operator_user_id !== filter.operatorId) return false;
  if (filter.registerId && entry.terminal_id !== filter.registerId) return false;
  if (filter.kinds.size > 0 && !filter.kinds.has(filterKindOf(entry)) && !(isBookingSale(entry) && filter.kinds.has('tarvo'))) return false;
  if (filter.methods.size > 0) {
    const methods = entryMethods(entry);
    const schemes = entrySchemeKeys(entry);
    if (![...filter.methods].some((value) => (value.includes(':') ? schemes.has(value) : methods.has(value)))) return false;
  }
  return inChannel(entry, filter.channel);
}
