import { describe, expect, test } from 'vitest';
import { bodyPrintOf, endAttempt, IDLE_SUBMISSION, startAttempt, ticketLocked, type Submission } from './sale-submission.ts';
import { gateBlocker, type GateFacts } from './payment-gate.ts';

const keys = () => {
  let next = 0;
  return () => `key-${(next += 1)}`;
};

const ticket = { lines: ['tube'] };
const withNote = { lines: ['tube'], note: 'à livrer' };

function attempt(submission: Submission, body: Record<string, unknown>, makeKey: () => string) {
  const started = startAttempt(submission, body, makeKey);
  if (!started.ok) throw new Error(started.reason);
  return { ...started, key: started.request.idempotency_key };
}

describe('the idempotency key', () => {
  test.each([
    ['an unchanged retry after a refusal reuses the key', 'refused', ticket, 'key-1'],
    ['a changed ticket after a refusal gets a new key', 'refused', withNote, 'key-2'],
    ['an unchanged retry after an unknown outcome reuses the key', 'unknown', ticket, 'key-1'],
  ] as const)('%s', (_case, outcome, retried, expectedKey) => {
    const makeKey = keys();
    const first = attempt(IDLE_SUBMISSION, ticket, makeKey);
    const after = endAttempt(first.submission, outcome);
    expect(attempt(after, retried, makeKey).key).toBe(expectedKey);
  });

  test('an unknown outcome locks the ticket: the retry resends the first request, whatever changed since', () => {
    const makeKey = keys();
    const unknown = endAttempt(attempt(IDLE_SUBMISSION, ticket, makeKey).submission, 'unknown');
    expect(ticketLocked(unknown)).toBe(true);
    const retry = attempt(unknown, withNote, makeKey);
    expect(retry.request).toEqual({ ...ticket, idempotency_key: 'key-1' });
    expect(retry.resent).toBe(true);
  });

  test('a second press while recording is ignored, and a recorded sale spends the key', () => {
    const makeKey = keys();
    const recording = attempt(IDLE_SUBMISSION, ticket, makeKey).submission;
    expect(startAttempt(recording, ticket, makeKey)).toEqual({ ok: false, reason: 'in_flight' });
    const done = endAttempt(recording, 'recorded');
    expect(ticketLocked(done)).toBe(false);
    expect(attempt(done, ticket, makeKey).key).toBe('key-2');
  });

  test('the print leaves the key out and does not depend on the order of fields', () => {
    expect(bodyPrintOf({ lines: [1], idempotency_key: 'a' })).toBe(bodyPrintOf({ lines: [1], idempotency_key: 'b' }));
    expect(bodyPrintOf({ note: 'x', lines: [{ quantity: 1, product_id: 'p' }] })).toBe(bodyPrintOf({ lines: [{ product_id: 'p', quantity: 1 }], note: 'x' }));
  });
});

describe('the payment gate', () => {
  const open: GateFacts = {
    payable: true, contextAllowsPayment: true, sessionOpen: true, shopNotLive: false, shopLocked: false, unpriced: false, giftCardRefused: false,
    discountRefused: false, promoShortfallCents: null, vatRefused: false, precheckBlocked: false, tradeInRefused: false, schemeDisabled: false, amountRefused: false, overpaidCents: 0, remainingCents: 0,
  };
  test.each([
    ['everything fits', {}, null],
    ['an empty ticket', { payable: false, sessionOpen: false }, 'nothing_payable'],
    ['a context that bars payment', { contextAllowsPayment: false }, 'context_bars_payment'],
    ['no open drawer', { sessionOpen: false, remainingCents: 100 }, 'no_session'],
    ['a shop not yet live', { shopNotLive: true, shopLocked: true }, 'shop_not_live'],
    ['a locked shop', { shopLocked: true }, 'shop_locked'],
    ['an article without price', { unpriced: true, giftCardRefused: true }, 'unpriced'],
    ['a gift card that ended or is no longer sold', { giftCardRefused: true, discountRefused: true }, 'gift_card_refused'],
    ['a discount that no longer fits', { discountRefused: true }, 'discount_refused'],
    ['a cart below its promo code’s minimum', { promoShortfallCents: 500, vatRefused: true, precheckBlocked: true }, 'promo_below_minimum'],
    ['a VAT exemption refused', { vatRefused: true, precheckBlocked: true }, 'vat_refused'],
    ['a precheck blocker', { precheckBlocked: true, tradeInRefused: true }, 'precheck_blocked'],
    ['a refused trade-in, before the lines', { tradeInRefused: true, remainingCents: 100 }, 'trade_in_refused'],
    ['a scheme no longer offered', { schemeDisabled: true }, 'scheme_disabled'],
    ['a refused amount on a line', { amountRefused: true, remainingCents: 100 }, 'amount_refused'],
    ['lines that pay more than the total', { overpaidCents: 1000 }, 'overpaid'],
    ['something left to collect', { remainingCents: 1 }, 'remaining'],
  ] as const)('%s', (_case, facts, expected) => {
    expect(gateBlocker({ ...open, ...facts })).toBe(expected);
  });
});
