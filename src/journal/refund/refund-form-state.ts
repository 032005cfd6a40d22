/**
 * The journal refund form as a pure state: the quantities chosen, the mode and its terms, the
 * reason, and the sending of the refund under its idempotency key. What the form shows (modes
 * offered, the plan, the submit label) is derived from this state and the sale's figures.
 */
import {
  isCancellationReason,
  isCardRefundMode,
  isDefinitiveRefundFailure,
  packRefundMaximum,
  planRefundSettlement,
  refundKeyFor,
  refundKeysAfterFailure,
  refundKeysAfterSuccess,
  refundLineAmount,
  refundModeNeedsReason,
  refundPackAmount,
  refundReasonRefusal,
  schemeDisplayName,
  type CurrencyCode,
  type JournalRefundRequest,
  type RefundableLine,
  type RefundKeyScope,
  type RefundKeyStore,
  type RefundMode,
  type RefundReasonCode,
  type RefundRemainderMode,
  type RefundSettlementPlan,
} from '@tarvo/caisse-core';
import type { JournalRefundReply, RefundableLines, SaleRefundCapacities } from './refund.api.ts';

/** A text of the form: a translation key and its values. */
export interface FormText {
  readonly key: string;
  readonly values?: Readonly<Record<string, string | number>>;
}

/** What the form works on: the sale entry, its refundable lines and what the sale can take back. */
export interface RefundFormContext {
  readonly saleEntryId: string;
  readonly currency: CurrencyCode;
  readonly refundable: RefundableLines;
  readonly capacities: SaleRefundCapacities;
}

/** A mode the form offers; app tenders are one option each. */
export interface ModeOption {
  readonly mode: RefundMode;
  /** The app tender's scheme, for `tender_manual`. */
  readonly scheme: string | null;
  readonly label: FormText;
  /** What the instrument can still take, told under the option. */
  readonly cap: FormText | null;
}

export type RefundPhase = 'idle' | 'sending' | 'unknown' | 'done';

export interface RefundFormState {
  readonly lines: Readonly<Record<string, number>>;
  readonly packs: Readonly<Record<string, number>>;
  readonly mode: RefundMode;
  readonly scheme: string | null;
  readonly remainderMode: RefundRemainderMode | null;
  readonly reason: RefundReasonCode | null;
  readonly note: string;
  /** The service said the card cannot take the whole selection: a remainder mode is asked. */
  readonly short: boolean;
  readonly phase: RefundPhase;
  readonly error: FormText | null;
  readonly keys: RefundKeyStore;
  /** The selection last sent and its key, whose answer the keys are updated with. */
  readonly sent: RefundKeyScope | null;
  readonly reply: JournalRefundReply | null;
}

export const initialRefundFormState = (keys: RefundKeyStore): RefundFormState => ({
  lines: {},
  packs: {},
  mode: 'cash_back',
  scheme: null,
  remainderMode: null,
  reason: null,
  note: '',
  short: false,
  phase: 'idle',
  error: null,
  keys,
  sent: null,
  reply: null,
});

export type RefundFormAction =
  | { type: 'line'; saleLineId: string; quantity: number }
  | { type: 'pack'; salePackId: string; quantity: number }
  /** "Tout rendre" / "Ne rien rendre" and "Tout retourner": everything, or nothing. */
  | { type: 'all'; chosen: boolean }
  | { type: 'mode'; mode: RefundMode; scheme: string | null }
  | { type: 'remainder'; remainderMode: RefundRemainderMode }
  | { type: 'reason'; reason: RefundReasonCode | null }
  | { type: 'note'; note: string }
  | { type: 'refused'; error: FormText }
  | { type: 'sending'; keys: RefundKeyStore; scope: RefundKeyScope }
  | { type: 'failed'; status: number | null; code: string | null; error: FormText }
  | { type: 'succeeded'; reply: JournalRefundReply };

// ---- Selection -------------------------------------------------------------------------------

/** Lines refunded on their own; a pack's lines go back with their pack. */
export const freeLinesOf = (refundable: RefundableLines): RefundableLines['lines'][number][] => {
  const packIds = new Set(refundable.packs.map((pack) => pack.sale_pack_id));
  return refundable.lines.filter((line) => line.sale_pack_id === null || !packIds.has(line.sale_pack_id));
};

export const packMaximumOf = (refundable: RefundableLines, salePackId: string): number => {
  const pack = refundable.packs.find((entry) => entry.sale_pack_id === salePackId);
  return pack ? packRefundMaximum(pack, refundable.lines) : 0;
};

const clamp = (quantity: number, most: number) => (Number.isSafeInteger(quantity) ? Math.max(0, Math.min(most, quantity)) : 0);

export function selectionScope(state: RefundFormState, context: RefundFormContext): RefundKeyScope {
  return {
    saleEntryId: context.saleEntryId,
    lines: freeLinesOf(context.refundable)
      .map((line) => ({ sale_line_id: line.sale_line_id, quantity: state.lines[line.sale_line_id] ?? 0 }))
      .filter((line) => line.quantity > 0),
    packs: context.refundable.packs.map((pack) => ({ sale_pack_id: pack.sale_pack_id, quantity: state.packs[pack.sale_pack_id] ?? 0 })).filter((pack) => pack.quantity > 0),
  };
}

export const lineAmount = (line: RefundableLine, quantity: number, currency: CurrencyCode) => refundLineAmount(line, quantity, currency);

export const packAmount = (refundable: RefundableLines, salePackId: string, quantity: number, currency: CurrencyCode): number => {
  const pack = refundable.packs.find((entry) => entry.sale_pack_id === salePackId);
  return pack ? refundPackAmount(pack, refundable.lines, quantity, currency) : 0;
};

export function refundTotal(state: RefundFormState, context: RefundFormContext): number {
  const { refundable, currency } = context;
  const lines = freeLinesOf(refundable).reduce((total, line) => total + lineAmount(line, state.lines[line.sale_line_id] ?? 0, currency), 0);
  return refundable.packs.reduce((total, pack) => total + packAmount(refundable, pack.sale_pack_id, state.packs[pack.sale_pack_id] ?? 0, currency), lines);
}

export const refundableTotal = (refundable: RefundableLines): number => refundable.lines.reduce((total, line) => total + line.refundable_ttc_cents, 0);

function wholeSelection(context: RefundFormContext): Pick<RefundFormState, 'lines' | 'packs'> {
  const { refundable } = context;
  return {
    lines: Object.fromEntries(freeLinesOf(refundable).map((line) => [line.sale_line_id, line.refundable_quantity])),
    packs: Object.fromEntries(refundable.packs.map((pack) => [pack.sale_pack_id, packRefundMaximum(pack, refundable.lines)])),
  };
}

export function everythingChosen(state: RefundFormState, context: RefundFormContext): boolean {
  const whole = wholeSelection(context);
  return (
    Object.entries(whole.lines).every(([id, most]) => (state.lines[id] ?? 0) === most) && Object.entries(whole.packs).every(([id, most]) => (state.packs[id] ?? 0) === most)
  );
}

// ---- Modes -----------------------------------------------------------------------------------

const sumOf = (amounts: readonly number[]) => amounts.reduce((total, amount) => total + amount, 0);
const money = (amountCents: number, format: (cents: number) => string) => format(amountCents);

/** The modes offered, in their order, with the cap line of those that put money back on an instrument. */
export function offeredModes(capacities: SaleRefundCapacities, format: (cents: number) => string): ModeOption[] {
  const options: ModeOption[] = [
    { mode: 'cash_back', scheme: null, label: { key: 'journal.refund_mode_cash_back' }, cap: null },
    { mode: 'credit_note', scheme: null, label: { key: 'journal.refund_mode_credit_note' }, cap: null },
  ];
  if (sumOf((capacities.card_refund?.sources ?? []).map((source) => source.refundable_cents)) > 0)
    options.push({ mode: 'card_back', scheme: null, label: { key: 'journal.refund_mode_card_back' }, cap: null });
  const keyed = capacities.keyed_card_refund;
  if (keyed && keyed.refundable_cents > 0) {
    const cap: FormText =
      keyed.refunded_cents > 0
        ? { key: 'journal.refund_cap_keyed_left', values: { amount: money(keyed.refundable_cents, format) } }
        : { key: 'journal.refund_cap_keyed_paid', values: { amount: money(keyed.paid_cents, format) } };
    options.push({ mode: 'card_manual', scheme: null, label: { key: 'journal.refund_mode_card_manual' }, cap });
  }
  // A booking's money and a quote's deposit go back through their own records, not through the app.
  if (!capacities.settles_booking && !capacities.linked_to_booking && !capacities.quote_deposit) {
    for (const tender of capacities.tender_refunds) {
      if (tender.refundable_cents <= 0) continue;
      options.push({
        mode: 'tender_manual',
        scheme: tender.payment_scheme,
        label: { key: 'journal.refund_mode_tender', values: { brand: brandOf(tender.payment_scheme) } },
        cap: { key: 'journal.refund_cap_tender', values: { amount: money(tender.refundable_cents, format) } },
      });
    }
  }
  return options;
}

export const brandOf = (scheme: string | null): string => (scheme ? (schemeDisplayName('app_payment', scheme) ?? scheme) : '');

// ---- Plan ------------------------------------------------------------------------------------

/** The settlement plan, when the mode or the sale's instruments call for one and something is chosen. */
export function refundPlan(state: RefundFormState, context: RefundFormContext): RefundSettlementPlan | null {
  const { capacities } = context;
  const totalCents = refundTotal(state, context);
  const needed = isCardRefundMode(state.mode) || capacities.restore_sources.length > 0 || capacities.trade_in_share_source !== null;
  if (!needed || totalCents === 0) return null;
  return planRefundSettlement({
    totalCents,
    mode: state.mode,
    remainderMode: state.remainderMode,
    currency: context.currency,
    restoreSources: capacities.restore_sources,
    tradeInShareSource: capacities.trade_in_share_source,
    cardSources: capacities.card_refund?.sources ?? [],
    keyedCardRefund: capacities.keyed_card_refund,
    tenderRefunds: capacities.tender_refunds,
    tender: state.scheme ? { method: 'app_payment', payment_scheme: state.scheme } : null,
  });
}

/** A cash refund that only restores instruments and falls back to the credit note is a credit note. */
export function effectiveMode(state: RefundFormState, plan: RefundSettlementPlan | null): RefundMode {
  if (state.mode !== 'cash_back' || !plan?.ok) return state.mode;
  return plan.fallbackCents > 0 && !plan.legs.some((leg) => leg.leg === 'cash_back') ? 'credit_note' : 'cash_back';
}

const UNAVAILABLE_KEYS: Record<'card_back' | 'card_manual' | 'tender_manual', string> = {
  card_back: 'journal.refund_card_unavailable',
  card_manual: 'journal.refund_card_unavailable_external',
  tender_manual: 'journal.refund_card_unavailable_tender',
};

/** The question or notice the plan raises: the card can take nothing, or a rest needs a mode. */
export function planNotice(state: RefundFormState, plan: RefundSettlementPlan | null, format: (cents: number) => string): FormText | null {
  if (!isCardRefundMode(state.mode)) return null;
  if (plan && !plan.ok && plan.failure === 'card_unavailable') return { key: UNAVAILABLE_KEYS[state.mode] };
  if (state.remainderMode) return null;
  if (plan && !plan.ok && plan.failure === 'remainder_required')
    return { key: 'journal.refund_remainder_amount', values: { amount: money(plan.remainderCents, format) } };
  return state.short ? { key: 'journal.refund_remainder_question' } : null;
}

/** Whether the remainder choice is shown: the card leaves a rest, or the service said it would. */
export const remainderAsked = (state: RefundFormState, plan: RefundSettlementPlan | null): boolean =>
  isCardRefundMode(state.mode) && (state.short || (plan !== null && plan.remainderCents > 0 && !(!plan.ok && plan.failure === 'card_unavailable')));

// ---- Submit ----------------------------------------------------------------------------------

export function submitLabel(state: RefundFormState, plan: RefundSettlementPlan | null, totalCents: number, format: (cents: number) => string): FormText {
  const amount = money(totalCents, format);
  switch (effectiveMode(state, plan)) {
    case 'credit_note':
      return { key: 'journal.refund_submit_credit_note', values: { amount } };
    case 'tender_manual':
      return { key: 'journal.refund_submit_tender', values: { amount, brand: brandOf(state.scheme) } };
    case 'card_manual':
      return isCancellationReason(state.reason) ? { key: 'journal.refund_submit_cancel', values: { amount } } : { key: 'journal.refund_submit_card_manual', values: { amount } };
    default:
      return { key: 'journal.refund_submit_refund', values: { amount } };
  }
}

/** "Tout retourner": a cancellation outside the till's own means undoes the whole ticket. */
export const wholeTicketOffered = (state: RefundFormState, context: RefundFormContext): boolean =>
  (state.mode === 'card_manual' || state.mode === 'tender_manual') && isCancellationReason(state.reason) && !everythingChosen(state, context);

const REASON_TEXTS = { REFUND_REASON_REQUIRED: 'journal.refund_reason_required', REFUND_REASON_NOTE_REQUIRED: 'journal.refund_reason_note_required' } as const;

export type Submission = { readonly ok: false; readonly error: FormText } | { readonly ok: true; readonly body: JournalRefundRequest; readonly keys: RefundKeyStore; readonly scope: RefundKeyScope };

/**
 * The checks before sending, in order (nothing chosen, a card plan that does not hold, the
 * reason), then the body of the chosen mode with its idempotency key.
 */
export function prepareSubmission(state: RefundFormState, context: RefundFormContext, format: (cents: number) => string, newKey: () => string): Submission {
  const scope = selectionScope(state, context);
  const totalCents = refundTotal(state, context);
  if (totalCents === 0 || scope.lines.length + scope.packs.length === 0) return { ok: false, error: { key: 'journal.refund_error_generic' } };
  const plan = refundPlan(state, context);
  if (isCardRefundMode(state.mode)) {
    const notice = planNotice(state, plan, format);
    if (notice || !plan?.ok) return { ok: false, error: notice ?? { key: 'journal.refund_error_generic' } };
  }
  const note = state.note.trim();
  const reason = state.reason ? { code: state.reason, note: note || null } : null;
  const refusal = refundReasonRefusal(reason, refundModeNeedsReason(state.mode));
  if (refusal) return { ok: false, error: { key: REASON_TEXTS[refusal] } };

  const remainderMode = isCardRefundMode(state.mode) && (state.short || (plan !== null && plan.remainderCents > 0)) ? state.remainderMode : null;
  const held = refundKeyFor(state.keys, scope, remainderMode, newKey);
  const body: JournalRefundRequest = {
    mode: effectiveMode(state, plan),
    lines: [...scope.lines],
    packs: [...scope.packs],
    idempotency_key: held.key,
    ...(remainderMode ? { remainder_mode: remainderMode } : {}),
    ...(state.mode === 'tender_manual' && state.scheme ? { tender: { method: 'app_payment' as const, payment_scheme: state.scheme } } : {}),
    ...(reason ? { reason } : {}),
  };
  return { ok: true, body, keys: held.store, scope };
}

/**
 * A form as it opens again once closed: a send still out counts as unanswered (it may be recorded),
 * so the selection and its key stay for the retry; any other form is as it was.
 */
export function unansweredForm(state: RefundFormState): RefundFormState {
  if (state.phase !== 'sending' || !state.sent) return state;
  return { ...state, phase: 'unknown', error: { key: 'journal.refund_outcome_unknown' }, keys: refundKeysAfterFailure(state.keys, state.sent, { status: null }) };
}

// ---- Reducer ---------------------------------------------------------------------------------

const REMAINDER_REQUIRED = 'CARD_REFUND_REMAINDER_REQUIRED';

/** While a send is out or its outcome unknown, the selection and its terms stay as they were sent. */
const editable = (state: RefundFormState) => state.phase === 'idle';

export function refundFormReducer(context: RefundFormContext) {
  return (state: RefundFormState, action: RefundFormAction): RefundFormState => {
    switch (action.type) {
      case 'line': {
        if (!editable(state)) return state;
        const line = context.refundable.lines.find((entry) => entry.sale_line_id === action.saleLineId);
        if (!line) return state;
        return { ...state, lines: { ...state.lines, [line.sale_line_id]: clamp(action.quantity, line.refundable_quantity) }, short: false, error: null };
      }
      case 'pack': {
        if (!editable(state)) return state;
        return { ...state, packs: { ...state.packs, [action.salePackId]: clamp(action.quantity, packMaximumOf(context.refundable, action.salePackId)) }, short: false, error: null };
      }
      case 'all':
        if (!editable(state)) return state;
        return { ...state, ...(action.chosen ? wholeSelection(context) : { lines: {}, packs: {} }), short: false, error: null };
      case 'mode':
        if (!editable(state)) return state;
        return { ...state, mode: action.mode, scheme: action.mode === 'tender_manual' ? action.scheme : null, remainderMode: null, short: false, error: null };
      case 'remainder':
        if (!editable(state)) return state;
        return { ...state, remainderMode: action.remainderMode, error: null };
      case 'reason':
        return editable(state) ? { ...state, reason: action.reason, error: null } : state;
      case 'note':
        return editable(state) ? { ...state, note: action.note, error: null } : state;
      case 'refused':
        return { ...state, error: action.error };
      case 'sending':
        return { ...state, phase: 'sending', keys: action.keys, sent: action.scope, error: null };
      case 'failed': {
        const keys = state.sent ? refundKeysAfterFailure(state.keys, state.sent, { status: action.status, code: action.code }) : state.keys;
        if (action.code === REMAINDER_REQUIRED) return { ...state, keys, phase: 'idle', short: true, remainderMode: null, error: action.error };
        const definitive = isDefinitiveRefundFailure({ status: action.status, code: action.code });
        return { ...state, keys, phase: definitive ? 'idle' : 'unknown', error: action.error };
      }
      case 'succeeded':
        return { ...state, keys: refundKeysAfterSuccess(state.keys, context.saleEntryId), phase: 'done', reply: action.reply, error: null, sent: null };
    }
  };
}
