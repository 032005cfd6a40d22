// What a journal row shows and where it leads: the operation's label, its detail line, the
// register and sequence texts, the hash, the entries related to a selected one and the row's target.
import { entryTime, isBookingBalance, isBookingSale, isOnlineEntry, schemeDisplayName, type JournalEntry } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import { formatMoney } from '../money';

export const TRUNCATION_LIMIT = 5000;
export const isTruncated = (entries: readonly unknown[]) => entries.length >= TRUNCATION_LIMIT;

const CLOSURE_TYPES = new Set(['z_closure', 'monthly_closure', 'yearly_closure', 'establishment_z_closure']);

/** The label key of the entry's operation: the first rule that applies. */
export function operationKey(entry: JournalEntry): string {
  const { entry_type: type, payload } = entry;
  if (type === 'refund') return payload?.mode === 'credit_note' ? 'journal.type_avoir' : 'journal.type_refund';
  if (type === 'correction' && (payload?.correction_kind === 'vat_regularisation' || payload?.correction_kind === 'settlement_regularisation')) return `journal.type_${payload.correction_kind}`;
  if ((type === 'cash_in' || type === 'cash_out') && payload?.category === 'caution') return `journal.type_${type}_caution`;
  if (isBookingBalance(entry)) return 'journal.type_booking_balance';
  if (isBookingSale(entry)) return 'journal.type_sale_with_booking';
  return `journal.type_${type.replaceAll('.', '_')}`;
}

/** "abcd·efgh…": the first eight characters around a dot, whatever there is of them. */
export const shortHash = (hash: string) => `${hash.slice(0, 4)}·${hash.slice(4, 8)}…`;

export function registerText(entry: JournalEntry, t: TFunction): string {
  if (entry.terminal_is_system) {
    if (CLOSURE_TYPES.has(entry.entry_type)) return t('journal.source_closures');
    return t(isOnlineEntry(entry) ? 'journal.source_tarvo' : 'journal.source_counter');
  }
  return entry.terminal_label || '-';
}

export function sequenceTip(entry: JournalEntry, t: TFunction): string {
  const seq = entry.sequence_number;
  if (entry.terminal_is_system) return t(CLOSURE_TYPES.has(entry.entry_type) ? 'journal.seq_on_register_closures' : 'journal.seq_on_register_online', { seq });
  return entry.terminal_label ? t('journal.seq_on_register', { register: entry.terminal_label, seq }) : t('journal.seq_number', { seq });
}

/** The label key of a method; a method named "other" reads as miscellaneous, since the key would look like a plural form. */
export const methodKey = (method: string) => `journal.method_${method === 'other' ? 'misc' : method}`;

const paymentLabel = (payment: { method?: string; payment_scheme?: string | null }, t: TFunction) =>
  (payment.method && payment.payment_scheme && schemeDisplayName(payment.method, payment.payment_scheme)) || t(methodKey(payment.method ?? 'online'));

const customerName = (entry: JournalEntry) => {
  const customer = entry.payload?.customer;
  return customer?.company_name || [customer?.first_name, customer?.last_name].filter(Boolean).join(' ');
};

const signed = (cents: number) => `${cents > 0 ? '+' : cents < 0 ? '−' : ''}${formatMoney(Math.abs(cents))}`;

/** The detail line under the operation; `original` is the refunded sale's entry when it is loaded. */
export function detailLine(entry: JournalEntry, t: TFunction, original?: JournalEntry): string {
  const payload = entry.payload ?? {};
  const parts: (string | false | undefined | null)[] = [];
  switch (entry.entry_type) {
    case 'sale': {
      const labels = [...new Set((payload.payments ?? []).map((payment) => paymentLabel(payment, t)))];
      parts.push(labels.join(' + '), t('journal.detail_line_count', { count: payload.lines?.length ?? 0 }));
      break;
    }
    case 'refund': {
      if ((payload.settlement?.legs ?? []).length === 0 && payload.mode === 'cash_back') parts.push(t('journal.detail_cash_refund'));
      else parts.push(refundLegsText(entry, t));
      const code = payload.credit_note_issued?.code_last4;
      if (code) parts.push(maskedCode(code));
      if (entry.initiated_by === 'platform' || payload.initiated_by === 'platform') parts.push(t('journal.refund_from_tarvo'));
      if (original) parts.push(t('journal.detail_reverses_seq', { seq: original.sequence_number }));
      break;
    }
    case 'z_closure':
      if (typeof payload.fiscal_totals?.ticket_count === 'number') parts.push(t('journal.detail_ticket_count', { count: payload.fiscal_totals.ticket_count }));
      break;
    case 'session_open':
      if (typeof payload.opening_float_cents === 'number') parts.push(t('journal.detail_float', { amount: formatMoney(payload.opening_float_cents) }));
      break;
    case 'session_close':
      if (typeof payload.counted_cash_cents === 'number')
        parts.push(
          payload.variance_cents
            ? t('journal.detail_counted_variance', { amount: formatMoney(payload.counted_cash_cents), variance: signed(payload.variance_cents) })
            : t('journal.detail_counted_even', { amount: formatMoney(payload.counted_cash_cents) }),
        );
      break;
    case 'correction':
      parts.push(correctionDetail(payload, t));
      break;
    case 'cash_variance_justification':
      // The reason is one of the drawer count's own codes, named as the count named it.
      parts.push(t('journal.detail_variance', { variance: signed(payload.variance_cents ?? 0), reason: varianceReason(payload.variance_reason, t) }));
      break;
    default:
      if ((entry.entry_type === 'cash_in' || entry.entry_type === 'cash_out') && payload.category === 'caution') parts.push(t('journal.method_cash'));
      else parts.push(customerName(entry));
  }
  return parts.filter((part): part is string => typeof part === 'string' && part !== '').join(' · ');
}

const cents = (value: unknown) => (typeof value === 'number' ? formatMoney(value) : null);

const varianceReason = (code: unknown, t: TFunction) => (typeof code === 'string' && code !== '' ? t(`session.reason_${code}_label`, { defaultValue: code }) : '');

/** What a correction changed, for the kinds whose figures its entry carries. */
function correctionDetail(payload: JournalEntry['payload'], t: TFunction): string | null {
  switch (payload.correction_kind) {
    case 'vat_regularisation':
      return cents(payload.vat_due_cents) && t('journal.detail_vat_due', { amount: cents(payload.vat_due_cents) });
    case 'opening_float':
      return cents(payload.previous_opening_float_cents) && t('journal.detail_float_corrected', { previous: cents(payload.previous_opening_float_cents), next: cents(payload.opening_float_cents) });
    case 'cash_movement_regularisation':
      return cents(payload.previous_amount_cents) && t('journal.detail_movement_corrected', { before: cents(payload.previous_amount_cents), after: cents(payload.amount_cents) });
    default:
      return null;
  }
}

const REFUND_LEG_LABEL: Readonly<Record<string, string>> = { card: 'card_stripe', stored_value_restore: 'gift_card', trade_in_return: 'trade_in' };

/** "Carte (terminal intégré) + Espèces": the ways a refund's money went back, each once. */
const refundLegsText = (refund: JournalEntry, t: TFunction) =>
  [...new Set((refund.payload?.settlement?.legs ?? []).map((leg) => (leg.method === 'card_manual' ? t('journal.detail_external_terminal') : t(methodKey(REFUND_LEG_LABEL[leg.method ?? ''] ?? leg.method ?? 'other')))))].join(' + ');

export const maskedCode = (last4: string) => `••••${last4.slice(-4)}`;

/** The entries related to the selected one, each with the tag its row shows. */
export function relatedEntries(selected: JournalEntry, entries: readonly JournalEntry[], t: TFunction): Map<string, string> {
  const related = new Map<string, string>();
  if (selected.entry_type === 'sale') {
    for (const entry of entries) {
      if (entry.entry_type === 'refund' && entry.payload?.sale_id === selected.id) related.set(entry.id, refundTag(entry, t));
      if (entry.entry_type === 'correction' && selected.sale_id && entry.payload?.sale_id === selected.sale_id) related.set(entry.id, t(operationKey(entry)));
    }
  }
  const originalId = selected.payload?.sale_id;
  if (originalId && (selected.entry_type === 'refund' || selected.entry_type === 'correction')) {
    const original = entries.find((entry) => entry.entry_type === 'sale' && (selected.entry_type === 'refund' ? entry.id === originalId : entry.sale_id === originalId));
    if (original) related.set(original.id, t('journal.related_original_sale'));
  }
  const session = selected.cash_session;
  for (const id of [session?.opening_entry_id, session?.closing_entry_id, session?.variance_entry_id]) {
    const entry = id && id !== selected.id ? entries.find((candidate) => candidate.id === id) : undefined;
    if (entry) related.set(entry.id, t(operationKey(entry)));
  }
  return related;
}

function refundTag(refund: JournalEntry, t: TFunction): string {
  const code = refund.payload?.credit_note_issued?.code_last4;
  if (code) return maskedCode(code);
  const mode = refund.payload?.mode;
  if (mode === 'card_manual') return t('journal.related_external_refund');
  if (mode === 'credit_note') return t('journal.type_avoir');
  // A refund on a card or in an app, with any rest, is named by where its money went.
  return (mode !== 'cash_back' && refundLegsText(refund, t)) || t('journal.type_refund');
}

export type PeriodType = 'daily' | 'monthly' | 'yearly';
const CLOSURE_SCOPE: Readonly<Record<string, PeriodType>> = { z_closure: 'daily', monthly_closure: 'monthly', yearly_closure: 'yearly' };

/** Where opening a row leads: a closure's report, a sale's drawer, or the entry's own (a refund naming its sale is still a refund). */
export function rowTarget(entry: JournalEntry): { closure: { periodType: PeriodType; closureNumber: string } } | { saleId: string } | { entryId: string } {
  const scope = CLOSURE_SCOPE[entry.entry_type];
  const number = entry.payload?.closure_number;
  if (scope && Number.isInteger(number) && (number as number) >= 1) return { closure: { periodType: scope, closureNumber: String(number) } };
  if (entry.entry_type === 'sale' && entry.sale_id) return { saleId: entry.sale_id };
  return { entryId: entry.id };
}

/** The entries of the period the filter keeps, by the entry's own time. */
export function inPeriod(entry: JournalEntry, bounds: { from: Date; to: Date } | null): boolean {
  if (!bounds) return true;
  const time = Date.parse(entryTime(entry));
  return time >= bounds.from.getTime() && time <= bounds.to.getTime();
}
