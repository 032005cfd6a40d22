// Recording a return: the refund of the origin sale (the journal's own refund recording) and, for
// an exchange, the new sale paid by what came back and the tenders the till took, in the request's
// transaction. A new sale the service refuses leaves the refund recorded (`refund_only`): the
// refund is kept under the return's key, so a retry records the new sale without refunding again.

import { isCardRefundMode, type ExchangeSettlement, type JournalRefundRequest, type RefundMode, type ReturnRequest, type SalePaymentBody } from '@tarvo/caisse-core';
import { openSessionOf, tillOf } from '../cash/sessions.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import type { Reply, RouteContext } from '../http/routes.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { creditNoteCentsOf, leavesDrawer, type SealedLeg } from '../refunds/legs.ts';
import { KeptRefusal, recordRefund } from '../refunds/record-refund.ts';
import { refundWriterOf } from '../refunds/refund-writer.ts';
import { currentSalePaymentsOf } from '../sales/payment-corrections.ts';
import { recordSale, shopCurrency } from '../sales/record-sale.ts';
import { discountPolicyIn } from '../sales/routes.ts';
import { judgeReturn } from './return-settlement.ts';
import { linkExchangeSale } from './exchange-receipt.ts';

interface KeptRefund {
  refund: ReturnType<typeof recordRefund>['reply'];
  /** The credit note as a repeat is answered: its code is handed over once. */
  maskedCreditNote: ReturnType<typeof recordRefund>['repeat']['credit_note'];
  /** How the returned value pays the new sale, as settled when the refund was recorded. */
  settlement: { credit_applied_cents: number; cash_netted_cents: number; to_collect_cents: number; leftover_cents: number; cash_out_cents: number };
}

function keptRefundOf(context: RouteContext<ReturnRequest>): KeptRefund | null {
  const row = context.services.db
    .prepare('SELECT reply FROM return_refunds WHERE establishment_id = ? AND idempotency_key = ?')
    .get(context.session!.establishmentId, context.body.idempotency_key) as { reply: string } | undefined;
  return row ? (JSON.parse(row.reply) as KeptRefund) : null;
}

function refundNow(context: RouteContext<ReturnRequest>): KeptRefund {
  const { services, session, body } = context;
  const { db } = services;
  const shop = session!.establishmentId;
  const now = services.now();
  const today = dayIn(now, shopTimeZone(db, shop));
  const judged = judgeReturn({ db, establishmentId: shop, isOwner: session!.role === 'owner', mayExemptVat: holdsPermission(session!, 'can_exempt_vat'), now, today }, body);
  if (judged.refusal || !judged.settled.ok) throw new ApiError(409, judged.refusal ?? 'INVALID_RETURN_SETTLEMENT');
  const settled = judged.settled;
  if (body.replacement) {
    const tendered = body.replacement.payments.reduce((sum, payment) => sum + payment.amount_cents, 0);
    if (tendered !== settled.toCollectCents) throw new ApiError(409, 'RETURN_SETTLEMENT_CHANGED', `${tendered} tendered for ${settled.toCollectCents} to collect`);
  }
  const request: JournalRefundRequest = {
    mode: journalModeOf(settled),
    lines: body.refund.lines,
    packs: body.refund.packs,
    remainder_mode: body.remainder ?? null,
    idempotency_key: body.idempotency_key,
    tender: body.tender ?? null,
    reason: body.reason ?? null,
    customer_ref: null,
  };
  const recorded = recordRefund(
    refundWriterOf(context, now),
    judged.refundSale,
    request,
    {
      tradeInOutcomes: body.trade_in_outcomes,
      sellsNewArticles: body.replacement !== null && body.replacement !== undefined,
      cardLimitCents: body.replacement && isCardRefundMode(settled.refundMode) ? cardLimitOf(settled) : null,
    },
  );
  const kept: KeptRefund = { refund: recorded.reply, maskedCreditNote: recorded.repeat.credit_note, settlement: exchangeFiguresOf(settled, recorded.reply.settlement.legs) };
  db.prepare('INSERT INTO return_refunds (establishment_id, idempotency_key, refund_entry_id, reply, created_at) VALUES (?, ?, ?, ?, ?)').run(
    shop, body.idempotency_key, recorded.reply.journal_entry_id, JSON.stringify(kept), now.toISOString(),
  );
  return kept;
}

/** What the card may take in an exchange: the returned value left once restores are made and the new articles paid. */
function cardLimitOf(settled: ExchangeSettlement): number {
  const restored = settled.restore.filter((leg) => leg.leg === 'restore').reduce((sum, leg) => sum + leg.amount_cents, 0);
  return settled.returnedCents - restored - settled.newTotalCents;
}

const sumOf = (legs: readonly SealedLeg[], pick: (leg: SealedLeg) => boolean) => legs.filter(pick).reduce((sum, leg) => sum + leg.amount_cents, 0);

/**
 * How the returned value pays the new articles. On the card, from the legs the refund recorded
 * (a declined card part went to the remainder): the credit note pays first, then the cash kept back.
 */
function exchangeFiguresOf(settled: ExchangeSettlement, legs: readonly SealedLeg[]): KeptRefund['settlement'] {
  if (!isCardRefundMode(settled.refundMode)) {
    return {
      credit_applied_cents: settled.creditAppliedCents,
      cash_netted_cents: settled.cashNettedCents,
      to_collect_cents: settled.toCollectCents,
      leftover_cents: settled.leftoverCents,
      cash_out_cents: settled.cashOutCents,
    };
  }
  const n = settled.newTotalCents;
  const credit = creditNoteCentsOf(legs);
  const cash = sumOf(legs, (leg) => leg.method === 'cash');
  const applied = Math.min(n, credit);
  const netted = Math.min(n - applied, cash);
  return { credit_applied_cents: applied, cash_netted_cents: netted, to_collect_cents: n - applied - netted, leftover_cents: credit - applied, cash_out_cents: sumOf(legs, leavesDrawer) - netted };
}

/**
 * The journal refund that pays the settlement out: on the card when it goes there; in cash when
 * any cash leaves the drawer (restored instruments' fallback and the trade-in's share still go to
 * the credit note); else all on the credit note.
 */
function journalModeOf(settled: ExchangeSettlement): RefundMode {
  if (isCardRefundMode(settled.refundMode)) return settled.refundMode;
  // An object's share paid back in cash is its own leg: the rest goes in cash only when some of it does.
  const paidBack = settled.tradeInUnwound.filter((part) => part.outcome === 'money').reduce((sum, part) => sum + part.share_cents, 0);
  return settled.cashNettedCents + settled.cashOutCents - paidBack > 0 ? 'cash_back' : 'credit_note';
}

/** The new sale's payments: the till's tenders, then what came back as credit and as cash kept for it. */
function replacementPaymentsOf(tenders: readonly SalePaymentBody[], kept: KeptRefund): SalePaymentBody[] {
  const { credit_applied_cents: credit, cash_netted_cents: cash } = kept.settlement;
  const code = kept.refund.credit_note?.code;
  return [
    ...tenders,
    ...(credit > 0 && code ? [{ method: 'credit_note', amount_cents: credit, credit_note_code: code } as SalePaymentBody] : []),
    ...(cash > 0 ? [{ method: 'cash', amount_cents: cash } as SalePaymentBody] : []),
  ];
}

/** The new sale's payments as recorded, in the sale record's words: the till's tenders, then what the return paid. */
const recordedPaymentsOf = (db: Db, saleId: string) =>
  currentSalePaymentsOf(db, saleId).map(({ method, payment_scheme, amount_cents, received_cents }) => ({ method, payment_scheme, amount_cents, received_cents }));

export function recordReturn(context: RouteContext<ReturnRequest>): Reply {
  const { services, session, body } = context;
  const { db } = services;
  let kept: KeptRefund;
  try {
    kept = keptRefundOf(context) ?? refundNow(context);
  } catch (error) {
    if (error instanceof KeptRefusal) return { status: error.error.status, body: error.error.body() };
    throw error;
  }
  context.changed('session.changed');
  if (kept.refund.credit_note) context.changed('stored_value.changed');
  const answer = { refund: kept.refund, refund_receipt_number: kept.refund.refund_receipt_number, settlement: kept.settlement };
  const repeat = { ...answer, refund: { ...kept.refund, credit_note: kept.maskedCreditNote } };
  if (!body.replacement) return { status: 201, body: { state: 'recorded', ...answer }, repeatBody: { state: 'recorded', ...repeat } };
  const shop = session!.establishmentId;
  const terminalId = tillOf(context);
  const open = openSessionOf(db, shop, terminalId);
  try {
    const sale = db.transaction(() => {
      if (!open) throw new ApiError(409, 'NO_OPEN_SESSION');
      return recordSale(
        {
          db,
          establishmentId: shop,
          terminalId,
          sessionId: open.id,
          operatorUserId: session!.userId,
          discountPolicy: discountPolicyIn(db, session!),
          mayExemptVat: holdsPermission(session!, 'can_exempt_vat'),
          now: services.now(),
          signingKey: services.signingKey,
        },
        { ...body.replacement!, payments: replacementPaymentsOf(body.replacement!.payments, kept), idempotency_key: body.idempotency_key },
      );
    })();
    context.changed('stock.changed');
    linkExchangeSale(db, shop, body.idempotency_key, sale.id);
    const sold = { id: sale.id, receipt_number: sale.receipt_number, total_ttc_cents: sale.total_ttc_cents, lines: sale.lines, payments: recordedPaymentsOf(db, sale.id) };
    return { status: 201, body: { state: 'recorded', ...answer, sale: sold }, repeatBody: { state: 'recorded', ...repeat, sale: sold } };
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    // Answered as a refusal, the key stays open: the retry finds the refund kept and tries the new sale again.
    return { status: 409, body: { message: `RETURN_REFUND_ONLY: ${error.code}`, state: 'refund_only', ...answer, failure: { code: error.code } } };
  }
}
