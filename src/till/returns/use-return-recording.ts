// Checking and recording the return on the ticket: the precheck against the service's figures,
// one key per submission (kept when only the card's remainder is to choose), the body kept while
// its outcome is unknown, and the refund kept alone when the new sale failed.

import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import type { ExchangeSettlement } from '@tarvo/caisse-core';
import { activeCurrency, formatMoney } from '../../money';
import { createValueSignal } from '../../services/signals.ts';
import { UnreachableError } from '../../services/remote-call.ts';
import { wirePayments, type PaymentLine } from '../payment/payment-lines.ts';
import { saleBody } from '../payment/sale-request.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { cardShortOf, probesCardCapacity, probeTermsOf } from './card-capacity.ts';
import type { ReturnContext } from './return-context.ts';
import { RELOADING_CODES, returnErrorText, type ReturnMessage } from './return-errors.ts';
import { changeOfSent, onlyCardShort, replacementOf, returnTermsOf, sameSettlement, sendOutcomeOf } from './return-request.ts';
import { precheckReturn, returnableSaleKey, submitReturn, type RecordedReturn } from './returns.api.ts';

/** A recorded return, with the change its new sale's cash gave back. */
export type DoneReturn = RecordedReturn & { readonly changeCents: number };

/** The last return recorded at this till, shown until the next ticket starts. */
export const recordedReturn = createValueSignal<DoneReturn | null>(null);

export type RecordingStatus = 'idle' | 'checking' | 'recording';

const printOf = (terms: object) => JSON.stringify(terms);

export function useReturnRecording(context: ReturnContext, ticket: TicketState, priced: PricedTicket) {
  const client = useQueryClient();
  const [status, setStatus] = useState<RecordingStatus>('idle');
  const [message, setMessage] = useState<ReturnMessage | null>(null);
  const setMessageKey = (key: string | null) => setMessage(key === null ? null : { key });
  // What the service says the card can take, once it took less than the till planned.
  const [cardShortCents, setCardShortCents] = useState<number | null>(null);
  const [partialReply, setPartialReply] = useState<RecordedReturn | null>(null);
  // After CARD_REFUND_REMAINDER_REQUIRED the same return goes again under the same key, with its remainder.
  const remainderKey = useRef<{ print: string; key: string } | null>(null);
  const update = (patch: Partial<ReturnContext>) => tillTicket.setReturnContext({ ...context, ...patch });
  const selling = ticket.cart.length + ticket.packs.length > 0;

  async function send(key: string, body: Readonly<Record<string, unknown>>) {
    update({ pending: { idempotencyKey: key, body } });
    setStatus('recording');
    try {
      const recorded = await submitReturn({ ...body, idempotency_key: key });
      // The sale, its refunds and the journal all changed: every screen reading them reads again.
      for (const family of ['returns', 'journal', 'sale-detail', 'session']) void client.invalidateQueries({ queryKey: [family] });
      if (recorded.state === 'refund_only') {
        tillTicket.setReturnContext({ ...context, pending: { idempotencyKey: key, body }, partial: true });
        setPartialReply(recorded);
        setMessage(returnErrorText(recorded.failure?.code ?? ''));
        return;
      }
      remainderKey.current = null;
      recordedReturn.set({ ...recorded, changeCents: changeOfSent(body) });
      setMessageKey(null);
      tillTicket.reset();
    } catch (error) {
      const outcome = sendOutcomeOf(error);
      if (outcome.kind === 'unknown') return setMessageKey('return.outcome_unknown');
      tillTicket.setReturnContext({ ...context, pending: null });
      if (outcome.kind === 'remainder_required') return setMessageKey('return.error_remainder');
      remainderKey.current = null;
      if (RELOADING_CODES.includes(outcome.code)) void client.invalidateQueries({ queryKey: returnableSaleKey(context.saleId) });
      setMessage(returnErrorText(outcome.message));
    } finally {
      setStatus('idle');
    }
  }

  /** Checks the return with the service before anything is paid; true when it may go on. */
  async function check(settlement: ExchangeSettlement): Promise<boolean> {
    if (status !== 'idle') return false;
    const terms = returnTermsOf(context, settlement);
    const sale = selling ? saleBody(ticket, priced, [], activeCurrency()) : null;
    setStatus('checking');
    setMessageKey(null);
    try {
      const checkedTerms = { ...terms, replacement: sale ? replacementOf(sale, null) : null };
      const checked = await precheckReturn(checkedTerms);
      const short = cardShortOf(checked, probesCardCapacity(terms) ? await precheckReturn(probeTermsOf(checkedTerms)) : null);
      setCardShortCents(short);
      if (short !== null) {
        setMessage({ key: 'return.card_capacity_short', values: { amount: formatMoney(short) } });
        return false;
      }
      if (checked.refusal) {
        if (RELOADING_CODES.includes(checked.refusal)) void client.invalidateQueries({ queryKey: returnableSaleKey(context.saleId) });
        setMessage(returnErrorText(checked.refusal));
        return false;
      }
      if (checked.settlement && !sameSettlement(settlement, checked.settlement) && !onlyCardShort(settlement, checked.settlement)) {
        setMessageKey('return.error_figures');
        return false;
      }
      return true;
    } catch (error) {
      // Without the service nothing can be recorded; any other failure leaves it to the recording.
      if (!(error instanceof UnreachableError)) return true;
      setMessageKey('caisse.payment_blocked_offline');
      return false;
    } finally {
      setStatus('idle');
    }
  }

  /**
   * Records the return, the payment panel's lines paying what the new articles leave (checked
   * when the panel opened). A send in doubt goes again as it was, whatever the ticket shows now.
   */
  async function submit(settlement: ExchangeSettlement, lines: readonly PaymentLine[]) {
    if (status !== 'idle') return;
    if (context.pending) return send(context.pending.idempotencyKey, context.pending.body);
    const currency = activeCurrency();
    const terms = returnTermsOf(context, settlement);
    const sale = selling ? saleBody(ticket, priced, [], currency) : null;
    const { remainder: _remainder, ...sameReturn } = terms;
    const print = printOf(sameReturn);
    const key = remainderKey.current?.print === print ? remainderKey.current.key : crypto.randomUUID();
    remainderKey.current = { print, key };
    await send(key, { ...terms, replacement: sale ? replacementOf(sale, wirePayments(lines, currency)) : null });
  }

  /** A return with nothing to pay: checked, then recorded. */
  async function record(settlement: ExchangeSettlement) {
    if (context.pending) return submit(settlement, []);
    if (await check(settlement)) await submit(settlement, []);
  }

  /** Gives up a send whose outcome is unknown, or ends a return whose new sale was not recorded. */
  function abandon() {
    if (context.partial) {
      recordedReturn.set(partialReply && { ...partialReply, changeCents: 0 });
      tillTicket.reset();
    } else update({ pending: null });
    remainderKey.current = null;
    setMessageKey(null);
  }

  return { status, message, cardShortCents, check, submit, record, abandon };
}
