import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import type { CardPaymentState, OrphanCardPayment, PendingCardPayment } from './card-payments.api.ts';
import { followPayment, POLL_MS, SLOW_AFTER_MS, SLOW_POLL_MS } from './payment-follow.ts';
import { createTerminalFlow, MESSAGE_MS, type TerminalApi } from './terminal-flow.ts';

const state = (id: string, status: CardPaymentState['status'], extra: Partial<CardPaymentState> = {}): CardPaymentState => ({
  payment_intent_id: id,
  status,
  phase: 'waiting',
  amount_cents: 1000,
  card_brand: status === 'succeeded' ? 'visa' : null,
  card_last4: status === 'succeeded' ? '4242' : null,
  ...extra,
});

function setUp(overrides: Partial<TerminalApi> = {}) {
  const statuses = new Map<string, CardPaymentState['status']>();
  const mocks = {
    readers: vi.fn(async () => []),
    start: vi.fn(async () => ({ payment_intent_id: 'pi_1' })),
    state: vi.fn(async (id: string) => state(id, statuses.get(id) ?? 'processing')),
    pending: vi.fn(async (): Promise<PendingCardPayment | null> => null),
    cancel: vi.fn(async () => {}),
    orphans: vi.fn(async (): Promise<OrphanCardPayment[]> => []),
  };
  // The overrides replace mocks with mocks of the same calls.
  const api = { ...mocks, ...overrides } as typeof mocks;
  const captured = vi.fn();
  const declined = vi.fn();
  const flow = createTerminalFlow({ api, captured, declined, onTicket: () => [] });
  flows.push(flow);
  return { api, flow, captured, declined, statuses };
}

// A payment is followed once across flows: each test's follows end with it.
const flows: ReturnType<typeof createTerminalFlow>[] = [];
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  for (const flow of flows.splice(0)) flow.stop();
  vi.useRealTimers();
});

describe('following a payment', () => {
  test('polls every 1.5 s, says still validating at 150 s and then polls every 5 s, and ends once', async () => {
    const { api, flow, captured, statuses } = setUp();
    expect(await flow.start(1000, null)).toBe('started');
    expect(flow.get().pending).toMatchObject({ amountCents: 1000, paymentIntentId: 'pi_1', stillValidating: false });
    expect(api.state).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(POLL_MS - 1);
    expect(api.state).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(api.state).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(SLOW_AFTER_MS - POLL_MS);
    expect(api.state).toHaveBeenCalledTimes(SLOW_AFTER_MS / POLL_MS);
    expect(flow.get().pending?.stillValidating).toBe(true);

    const fastCalls = api.state.mock.calls.length;
    await vi.advanceTimersByTimeAsync(SLOW_POLL_MS - 1);
    expect(api.state).toHaveBeenCalledTimes(fastCalls);
    await vi.advanceTimersByTimeAsync(1);
    expect(api.state).toHaveBeenCalledTimes(fastCalls + 1);

    // The pending lookup finding the followed payment does not follow it a second time.
    api.pending.mockResolvedValue({ payment_intent_id: 'pi_1', amount_cents: 1000, phase: 'waiting' });
    flow.stop();
    await flow.resume();
    await flow.resume();
    await vi.advanceTimersByTimeAsync(SLOW_POLL_MS);
    const afterResume = api.state.mock.calls.length;
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(api.state.mock.calls.length - afterResume).toBe(1);

    statuses.set('pi_1', 'succeeded');
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(captured).toHaveBeenCalledTimes(1);
    expect(captured).toHaveBeenCalledWith(expect.objectContaining({ payment_intent_id: 'pi_1', card_last4: '4242' }));
    expect(flow.get().pending).toBeNull();
    const calls = api.state.mock.calls.length;
    await vi.advanceTimersByTimeAsync(SLOW_POLL_MS * 3);
    expect(api.state).toHaveBeenCalledTimes(calls);
    expect(api.orphans).toHaveBeenCalled();
  });

  test.each([
    ['failed', 'STRIPE_CARD_DECLINED', 'stripe.pay_error_declined', true],
    ['failed', 'STRIPE_READER_FAULT', 'stripe.pay_error_reader_fault', false],
    ['failed', null, 'stripe.pay_error_declined', true],
    ['canceled', null, 'stripe.pay_error_canceled', false],
    ['timeout', null, 'stripe.pay_error_timeout', false],
  ] as const)('a payment ending %s (%s) says %s for 5 s', async (status, code, key, decline) => {
    const { flow, declined, captured } = setUp({ state: vi.fn(async (id: string) => state(id, status, { failure_message: code })) });
    await flow.start(1000, null);
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(flow.get().message).toMatchObject({ key, decline });
    expect(declined).toHaveBeenCalledTimes(decline ? 1 : 0);
    expect(captured).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(MESSAGE_MS);
    expect(flow.get().message).toBeNull();
  });

  test('one payment is never followed twice at once', async () => {
    const read = vi.fn(async (id: string) => state(id, 'processing'));
    const handlers = { read, onProgress: () => {}, onEnd: () => {}, onError: () => {} };
    const stop = followPayment('pi_x', handlers);
    expect(followPayment('pi_x', handlers)).toBeNull();
    await vi.advanceTimersByTimeAsync(POLL_MS * 2);
    expect(read).toHaveBeenCalledTimes(2);
    stop!();
    const again = followPayment('pi_x', handlers);
    expect(again).not.toBeNull();
    again!();
  });

  test('the cancel is sent once', async () => {
    const { api, flow } = setUp();
    await flow.start(1000, null);
    await flow.cancel();
    await flow.cancel();
    expect(api.cancel).toHaveBeenCalledTimes(1);
    expect(api.cancel).toHaveBeenCalledWith('pi_1');
  });

  test('a reader refusal asks the cashier to choose and reads the readers again', async () => {
    const { api, flow } = setUp({ start: vi.fn(async () => Promise.reject(new ServiceAnswerError(409, 'READER_BUSY: r-1', {}))) });
    expect(await flow.start(1000, null)).toBe('refused');
    expect(flow.get()).toMatchObject({ pending: null, mustChoose: true, message: { key: 'stripe.pay_error_reader_taken' } });
    expect(api.readers).toHaveBeenCalled();
  });
});

describe('a start whose answer is lost', () => {
  test.each([
    ['no answer', new UnreachableError(new TypeError('fetch failed'))],
    ['a 5xx', new ServiceAnswerError(502, 'Bad Gateway', {})],
    ['a reply cut short', new TypeError('network error')],
  ])('after %s the pending payment is followed instead of a new start', async (_name, lost) => {
    const { api, flow, captured, statuses } = setUp({ start: vi.fn(async () => Promise.reject(lost)) });
    // The first lookup happens while the service is still out: nothing is started again before it answers.
    api.pending.mockRejectedValueOnce(new UnreachableError(new TypeError('offline'))).mockResolvedValue({ payment_intent_id: 'pi_lost', amount_cents: 1000, phase: 'waiting' });
    expect(await flow.start(1000, null)).toBe('refused');
    expect(flow.get()).toMatchObject({ outcomeUnknown: true, pending: null, message: { key: 'stripe.pay_error_connection' } });

    expect(await flow.start(1000, null)).toBe('resumed');
    expect(api.start).toHaveBeenCalledTimes(1);
    expect(api.orphans).toHaveBeenCalled();
    expect(flow.get()).toMatchObject({ outcomeUnknown: false, pending: { paymentIntentId: 'pi_lost', amountCents: 1000 } });
    statuses.set('pi_lost', 'succeeded');
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(captured).toHaveBeenCalledWith(expect.objectContaining({ payment_intent_id: 'pi_lost' }));
  });

  test('after a failed poll, or a follow stopped with the till, the next start asks for the pending payment first', async () => {
    const { api, flow } = setUp();
    api.state.mockRejectedValueOnce(new UnreachableError(new TypeError('offline')));
    await flow.start(1000, null);
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(flow.get()).toMatchObject({ pending: null, outcomeUnknown: true, message: { key: 'stripe.pay_error_connection' } });
    api.pending.mockResolvedValueOnce({ payment_intent_id: 'pi_1', amount_cents: 1000, phase: 'processing' });
    expect(await flow.start(1000, null)).toBe('resumed');
    expect(api.start).toHaveBeenCalledTimes(1);

    flow.stop();
    expect(flow.get().outcomeUnknown).toBe(true);
    expect(await flow.start(1000, null)).toBe('started');
    expect(api.pending).toHaveBeenCalledTimes(2);
    expect(api.start).toHaveBeenCalledTimes(2);
    flow.stop();
  });

  test('a payment already captured shows among the orphans and nothing new starts', async () => {
    const orphan: OrphanCardPayment = { payment_intent_id: 'pi_done', amount_cents: 1000, card_brand: 'visa', card_last4: '4242', status: 'succeeded', captured_at: null };
    const { api, flow } = setUp({ start: vi.fn(async () => Promise.reject(new UnreachableError(new TypeError('reset')))), orphans: vi.fn(async () => [orphan]) });
    expect(await flow.start(1000, null)).toBe('orphans');
    expect(flow.get()).toMatchObject({ pending: null, outcomeUnknown: false, orphans: [orphan] });
    expect(api.pending).toHaveBeenCalledTimes(1);
    expect(api.start).toHaveBeenCalledTimes(1);
  });
});
