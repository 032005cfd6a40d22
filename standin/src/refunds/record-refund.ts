// Recording a journal refund of a sale: the service recomputes what the chosen lines and packs come
// to and how they go back (the core's planner over its own records), gives card parts back through
// the card provider, restores spent gift cards and credit notes, issues the credit note, and seals
// the refund's entry, all in the request's transaction.

import {
  maskedStoredValueCode,
  planRefundSettlement,
  storedValueCodeLast4,
  unwindTradeIn,
  type CurrencyCode,
  type TradeInOutcomeChoice,
  type TradeInUnwind,
  type JournalRefundRequest,
  type RefundSettlementPlan,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendEntry } from '../journal/chain.ts';
import { issueStoredValue } from '../storedValue/stored-values.ts';
import { refundOnCard } from '../terminal/card-refunds.ts';
import { refundCapacitiesOf, type RefundCapacities } from './capacities.ts';
import { recordTradeInReturns, tradeInObjectsOf } from '../tradeIns/trade-in-returns.ts';
import { creditNoteCentsOf, leavesDrawer, refundPaymentsOf, sealedLegOf, type SealedLeg } from './legs.ts';
import { refundedOf, sealedRefundsOf, soldLinesOf, soldPacksOf, type RefundSale, type SoldLine } from './refund-state.ts';
import { refundRatesOf, selectionOf, type RateBucket, type RefundSelection } from './selection.ts';
import { markUnitsReturned, refundUnitsOf } from './refund-units.ts';

export interface RefundWriter {
  db: Db;
  establishmentId: string;
  terminalId: string;
  /** This till's open drawer, which cash legs come out of. */
  openSessionId: string | null;
  operatorUserId: string;
  training: boolean;
  currency: CurrencyCode;
  today: string;
  now: Date;
  signingKey: Buffer;
  /** The request's place among arrivals, and how many had arrived by now. */
  arrival: number;
  arrivals(): number;
}

/** What a return settles beyond a journal refund's lines and mode. */
export interface RefundTerms {
  /** What becomes of each traded-in object; without them every object stays and its share goes to the credit note. */
  tradeInOutcomes?: readonly TradeInOutcomeChoice[];
  /** A refund paying new articles settles the trade-in's share as credit only. */
  sellsNewArticles?: boolean;
  /** At most this much goes on the card, the external terminal or the app: an exchange keeps the rest for its new articles. */
  cardLimitCents?: number | null;
}

/** A refusal the refund answers without undoing what the card provider did under its key. */
export class KeptRefusal {
  constructor(readonly error: ApiError) {}
}

// The arrival count when each sale's latest refund committed: a request that arrived before that
// and now finds its lines gone lost a race, which the till tells apart from a stale view.
const lastRefundAt = new WeakMap<Db, Map<string, number>>();

function exceededRefusal(writer: RefundWriter, saleId: string): () => ApiError {
  const committed = lastRefundAt.get(writer.db)?.get(saleId);
  return () =>
    committed !== undefined && committed >= writer.arrival
      ? new ApiError(409, 'REFUND_CONCURRENT_CHANGE', 'another refund of this sale was recorded meanwhile')
      : new ApiError(409, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE');
}

/** The card of a sale's gift-card line, paired by order: a sale issues its cards in its lines' order. */
function giftCardsOfLines(db: Db, saleId: string, lines: readonly SoldLine[]): Map<string, { id: string; state: string; balance_cents: number; initial_amount_cents: number }> {
  const cards = db
    .prepare("SELECT id, state, balance_cents, initial_amount_cents FROM stored_values WHERE sale_id = ? AND kind = 'gift_card' ORDER BY id")
    .all(saleId) as { id: string; state: string; balance_cents: number; initial_amount_cents: number }[];
  const cardLines = lines.filter((line) => line.stored_value === 1);
  return new Map(cardLines.flatMap((line, index) => (cards[index] ? [[line.id, cards[index]]] : [])));
}

const UNAVAILABLE: Record<'card_back' | 'card_manual' | 'tender_manual', string> = {
  card_back: 'CARD_REFUND_UNAVAILABLE',
  card_manual: 'KEYED_CARD_REFUND_UNAVAILABLE',
  tender_manual: 'REFUND_TENDER_UNAVAILABLE',
};

function planOf(writer: RefundWriter, request: JournalRefundRequest, totalCents: number, capacities: RefundCapacities, cardLimitCents: number | null): Extract<RefundSettlementPlan, { ok: true }> {
  const plan = planRefundSettlement({
    totalCents,
    mode: request.mode,
    remainderMode: request.remainder_mode ?? null,
    currency: writer.currency,
    restoreSources: capacities.restores,
    tradeInShareSource: capacities.tradeInShare,
    cardSources: request.mode === 'card_back' ? capacities.cardSources : [],
    keyedCardRefund: capacities.keyed,
    tenderRefunds: capacities.tenders,
    tender: request.tender ?? null,
    cardLimitCents,
  });
  if (plan.ok) return plan;
  if (plan.failure === 'card_unavailable') throw new ApiError(409, UNAVAILABLE[request.mode as keyof typeof UNAVAILABLE]);
  throw new ApiError(409, 'CARD_REFUND_REMAINDER_REQUIRED', `${plan.cardCents} on the card, ${plan.remainderCents} left`);
}

type Unwound = TradeInUnwind & { labels: Map<string, string> };

/** The trade-in's share as the objects settle it: the credit kept as one leg, each object unwound as its own. */
function unwindOf(writer: RefundWriter, saleId: string, plan: Extract<RefundSettlementPlan, { ok: true }>, terms: RefundTerms): Unwound | null {
  if (!terms.tradeInOutcomes || plan.tradeInShareCents === 0) return null;
  const objects = tradeInObjectsOf(writer.db, saleId);
  const unwind = unwindTradeIn({
    shareCents: plan.tradeInShareCents,
    objects,
    choices: terms.tradeInOutcomes,
    sellsNewArticles: terms.sellsNewArticles ?? false,
    currency: writer.currency,
  });
  return { ...unwind, labels: new Map(objects.map((object) => [object.trade_in_id, object.label])) };
}

function tradeInLegsOf(unwind: TradeInUnwind): SealedLeg[] {
  return [
    ...(unwind.creditCents > 0 ? [{ method: 'trade_in_return', amount_cents: unwind.creditCents } as const] : []),
    ...unwind.parts.flatMap((part) =>
      part.outcome === 'avoir' ? [] : [{ method: 'trade_in_return', amount_cents: part.share_cents, trade_in_id: part.trade_in_id, outcome: part.outcome } as const],
    ),
  ];
}

interface Declined {
  pi_row_id: string;
  brand: string | null;
  last4: string | null;
  amount_cents: number;
  failure_code: string;
}

/**
 * Gives each card leg back through the provider, under the refund's key. A declined part goes to
 * the remainder mode; without one, the refund is refused, and kept refused with the provider's
 * answers when part of it already went back (the retry with the same key finds them again).
 */
function settleCardLegs(writer: RefundWriter, legs: SealedLeg[], request: JournalRefundRequest): { legs: SealedLeg[]; declined: Declined[] } {
  const settled: SealedLeg[] = [];
  const declined: Declined[] = [];
  for (const leg of legs) {
    if (leg.method !== 'card') {
      settled.push(leg);
      continue;
    }
    const outcome = refundOnCard(writer.db, { establishmentId: writer.establishmentId, paymentId: leg.pi_row_id, key: request.idempotency_key!, amountCents: leg.amount_cents, now: writer.now });
    if (outcome.status === 'unknown') throw new KeptRefusal(new ApiError(502, 'CARD_REFUND_OUTCOME_UNKNOWN', 'the card provider did not answer; retry with the same key'));
    if (outcome.status === 'succeeded') settled.push(leg);
    else declined.push({ pi_row_id: leg.pi_row_id, brand: leg.brand, last4: leg.last4, amount_cents: leg.amount_cents, failure_code: outcome.failureCode });
  }
  if (declined.length === 0) return { legs: settled, declined };
  const declinedCents = declined.reduce((sum, part) => sum + part.amount_cents, 0);
  if (!request.remainder_mode) {
    // Nothing went back: nothing to keep. Part of it did: the retry naming a remainder finds it again.
    if (!settled.some((leg) => leg.method === 'card')) throw new ApiError(409, 'CARD_REFUND_REFUSED', `${declinedCents} declined`);
    throw new KeptRefusal(new ApiError(409, 'CARD_REFUND_REMAINDER_REQUIRED', `${declinedCents} declined`));
  }
  const method = request.remainder_mode === 'cash_back' ? 'cash' : 'credit_note';
  const rest = settled.find((leg) => leg.method === method && !leg.fallback_for);
  const remainder = { method, amount_cents: (rest?.amount_cents ?? 0) + declinedCents } as SealedLeg;
  return { legs: [...settled.filter((leg) => leg !== rest), remainder], declined };
}

function restoreSpent(writer: RefundWriter, legs: readonly SealedLeg[], saleId: string, refundNumber: string): void {
  for (const leg of legs) {
    if (leg.method !== 'stored_value_restore') continue;
    const restored = writer.db.prepare("UPDATE stored_values SET balance_cents = balance_cents + ? WHERE id = ? AND state = 'active'").run(leg.amount_cents, leg.stored_value_id);
    if (restored.changes !== 1) throw new Error(`stored value ${leg.stored_value_id} is no longer active`);
    writer.db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, sale_id, reason, operator_user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), leg.stored_value_id, 'restored', leg.amount_cents, saleId, refundNumber, writer.operatorUserId, writer.now.toISOString(),
    );
  }
}

/** A gift card sold on a refunded line goes back only untouched, and is then refunded. */
function checkGiftCardLines(writer: RefundWriter, selection: RefundSelection, cards: ReturnType<typeof giftCardsOfLines>, request: JournalRefundRequest): void {
  for (const { line } of selection.lines) {
    if (line.stored_value !== 1) continue;
    if (request.mode === 'card_back' || request.mode === 'card_manual') throw new ApiError(409, 'CARD_REFUND_LINE_NOT_ELIGIBLE', line.id);
    if (request.mode === 'tender_manual') throw new ApiError(409, 'REFUND_TENDER_LINE_NOT_ELIGIBLE', line.id);
    const card = cards.get(line.id);
    if (!card || card.state !== 'active' || card.balance_cents !== card.initial_amount_cents) throw new ApiError(409, 'GIFT_CARD_NOT_UNTOUCHED', line.id);
  }
}

function refundGiftCards(writer: RefundWriter, selection: RefundSelection, cards: ReturnType<typeof giftCardsOfLines>, saleId: string): void {
  for (const { line } of selection.lines) {
    const card = line.stored_value === 1 ? cards.get(line.id) : undefined;
    if (!card) continue;
    writer.db.prepare("UPDATE stored_values SET state = 'refunded', balance_cents = 0 WHERE id = ? AND state = 'active' AND balance_cents = initial_amount_cents").run(card.id);
    writer.db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, sale_id, operator_user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), card.id, 'refunded', -card.balance_cents, saleId, writer.operatorUserId, writer.now.toISOString(),
    );
  }
}

/** The shop's next refund receipt number, from its own counter, gapless in the refund's transaction. */
function nextRefundNumber(db: Db, establishmentId: string): string {
  const row = db.prepare('SELECT refunds FROM refund_counters WHERE establishment_id = ?').get(establishmentId) as { refunds: number } | undefined;
  const next = (row?.refunds ?? 0) + 1;
  db.prepare('INSERT INTO refund_counters (establishment_id, refunds) VALUES (?, ?) ON CONFLICT (establishment_id) DO UPDATE SET refunds = excluded.refunds').run(establishmentId, next);
  return `RFD-${String(next).padStart(7, '0')}`;
}

export interface RecordedRefund {
  reply: ReturnType<typeof replyOf>;
  /** The reply a repeat of the request gets: the credit note's code is handed over once. */
  repeat: ReturnType<typeof replyOf>;
}

/** The settlement a refund seals and answers: its legs, the card's declines and what became of the trade-in. */
function settlementOf(legs: SealedLeg[], declined: Declined[], tradeInShareCents: number, unwind: Unwound | null) {
  const labelled = <T extends { trade_in_id: string }>(object: T) => ({ ...object, label: unwind?.labels.get(object.trade_in_id) ?? null });
  return {
    legs,
    declined,
    trade_in_share_cents: tradeInShareCents,
    trade_in_unwound: unwind?.parts.filter((part) => part.record !== null).map(labelled) ?? [],
    trade_in_degraded: (unwind?.degraded.length ?? 0) > 0,
    trade_in_notices: unwind?.degraded.map(labelled) ?? [],
  };
}

function replyOf(entryId: string, request: JournalRefundRequest, totalCents: number, number: string, creditNote: { code: string; remaining_cents: number } | null, settlement: ReturnType<typeof settlementOf>) {
  return {
    journal_entry_id: entryId,
    mode: request.mode,
    amount_cents: totalCents,
    receipt_number: number,
    refund_receipt_number: number,
    remainder_mode: request.remainder_mode ?? null,
    credit_note: creditNote,
    settlement,
  };
}

export function recordRefund(writer: RefundWriter, sale: RefundSale, request: JournalRefundRequest, terms: RefundTerms = {}): RecordedRefund {
  const { db } = writer;
  if (request.mode === 'card_back' && writer.training) throw new ApiError(403, 'TRAINING_NO_CARD_REFUND');
  const sold = { lines: soldLinesOf(db, sale.id), packs: soldPacksOf(db, sale.id) };
  const refunded = refundedOf(sealedRefundsOf(db, sale.id));
  const selection = selectionOf(request, sold, refunded, writer.currency, exceededRefusal(writer, sale.id));
  const cards = giftCardsOfLines(db, sale.id, sold.lines);
  const units = refundUnitsOf(db, sale.id, request.lines, selection.lines.map(({ line, quantity }) => ({ sale_line_id: line.id, quantity })));
  checkGiftCardLines(writer, selection, cards, request);
  const capacities = refundCapacitiesOf(db, sale, refunded, writer.today, request.idempotency_key ?? null);
  const plan = planOf(writer, request, selection.totalCents, capacities, terms.cardLimitCents ?? null);
  const unwind = unwindOf(writer, sale.id, plan, terms);
  const planned = plan.legs.flatMap((leg) => (leg.leg === 'trade_in' && unwind ? tradeInLegsOf(unwind) : [sealedLegOf(leg)]));
  const needsDrawer = (legs: readonly SealedLeg[]) => legs.some(leavesDrawer);
  if (needsDrawer(planned) && !writer.openSessionId) throw new ApiError(409, 'NO_OPEN_SESSION');
  const { legs, declined } = settleCardLegs(writer, planned, request);
  // A declined part bound for cash: what the card took back stays known for the retry once the drawer is open.
  if (needsDrawer(legs) && !writer.openSessionId) throw new KeptRefusal(new ApiError(409, 'NO_OPEN_SESSION'));

  const number = nextRefundNumber(db, writer.establishmentId);
  const at = writer.now.toISOString();
  restoreSpent(writer, legs, sale.id, number);
  refundGiftCards(writer, selection, cards, sale.id);
  const creditCents = creditNoteCentsOf(legs);
  const issued =
    creditCents > 0
      ? issueStoredValue(db, writer.signingKey, { establishmentId: writer.establishmentId, kind: 'credit_note', amountCents: creditCents, state: 'active', issuedAt: at, expiresOn: null, customerId: sale.customer_id, saleId: sale.id })
      : null;
  if (issued) {
    db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, sale_id, reason, operator_user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), issued.id, 'issued', creditCents, sale.id, number, writer.operatorUserId, at,
    );
  }
  const sealed = settlementOf(legs, declined, plan.tradeInShareCents, unwind);
  const salePayload = JSON.parse((db.prepare('SELECT payload FROM journal_entries WHERE id = ?').get(sale.journal_entry_id) as { payload: string }).payload) as {
    by_rate: RateBucket[];
    vat_treatment?: string;
    customer_vat_number?: string | null;
  };
  const byRate = refundRatesOf(selection.lines, salePayload.by_rate);
  const sum = (pick: (bucket: RateBucket) => number) => byRate.reduce((total, bucket) => total + pick(bucket), 0);
  const entry = appendEntry(db, {
    establishmentId: writer.establishmentId,
    terminalId: writer.terminalId,
    entryType: 'refund',
    occurredAt: at,
    amountTotalCents: -selection.totalCents,
    operatorUserId: writer.operatorUserId,
    cashSessionId: writer.openSessionId,
    payload: {
      refund_receipt_number: number,
      currency: writer.currency,
      mode: request.mode,
      remainder_mode: request.remainder_mode ?? null,
      // The refunded sale: its entry (as the journal relates entries), its record and receipt.
      sale_id: sale.journal_entry_id,
      origin_sale_id: sale.id,
      origin_receipt_number: sale.receipt_number,
      entry_cash_session_id: writer.openSessionId,
      lines: selection.lines.map(({ line, quantity, amountCents, ecoPartCents }) => ({
        sale_line_id: line.id,
        sale_pack_id: line.sale_pack_id,
        product_name: line.custom_label ?? line.product_name,
        variant_label: line.variant_label,
        quantity,
        vat_rate: line.vat_rate,
        amount_cents: amountCents,
        // Signed as the day's figures read it: the eco-part goes back with the units.
        eco_part_ttc_cents: -ecoPartCents,
      })),
      packs: selection.packs.map(({ pack, quantity, amountCents }) => ({ sale_pack_id: pack.id, name: pack.name, quantity, amount_cents: amountCents })),
      total_ht_cents: sum((bucket) => bucket.ht_cents),
      total_vat_cents: sum((bucket) => bucket.vat_cents),
      total_ttc_cents: -selection.totalCents,
      by_rate: byRate,
      // An exempt sale's refund keeps its treatment and customer number: the recap of intra-EU sales nets it.
      ...(salePayload.vat_treatment ? { vat_treatment: salePayload.vat_treatment, customer_vat_number: salePayload.customer_vat_number ?? null } : {}),
      ...refundPaymentsOf(legs),
      settlement: sealed,
      reason: request.reason ? { code: request.reason.code, note: request.reason.note ?? null } : null,
      customer_ref: request.customer_ref ?? null,
      // The code is a bearer credential: the journal names the credit note, never its code.
      credit_note_issued: issued ? { stored_value_id: issued.id, code_last4: storedValueCodeLast4(issued.code) } : null,
      trade_in_share_cents: plan.tradeInShareCents,
    },
  });
  if (unwind) recordTradeInReturns({ db, establishmentId: writer.establishmentId, operatorUserId: writer.operatorUserId, terminalId: writer.terminalId, at }, unwind.parts, entry.id);
  markUnitsReturned(db, entry.id, units);
  db.prepare('INSERT INTO sale_refunds (journal_entry_id, establishment_id, sale_id, created_at) VALUES (?, ?, ?, ?)').run(entry.id, writer.establishmentId, sale.id, at);
  const commits = lastRefundAt.get(db) ?? new Map<string, number>();
  lastRefundAt.set(db, commits.set(sale.id, writer.arrivals()));

  const creditNote = issued ? { code: issued.code, remaining_cents: creditCents } : null;
  const masked = issued ? { code: maskedStoredValueCode('credit_note', storedValueCodeLast4(issued.code)), remaining_cents: creditCents } : null;
  return {
    reply: replyOf(entry.id, request, selection.totalCents, number, creditNote, sealed),
    repeat: replyOf(entry.id, request, selection.totalCents, number, masked, sealed),
  };
}
