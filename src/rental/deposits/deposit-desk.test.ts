import type { CautionRecord } from '@tarvo/caisse-core';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import { DepositDesk, type DepositApi, type DepositEvent } from './deposit-desk.ts';
import { POLL_MS as DEPOSIT_POLL_MS, SLOW_AFTER_MS as STILL_VALIDATING_AFTER_MS, SLOW_POLL_MS } from '../../till/terminal/payment-follow.ts';

const deposit = (fields: Partial<CautionRecord> = {}): CautionRecord => ({
  id: 'c1', order_id: 'order-1', method: 'card_hold', status: 'pending', held_cents: 30000, captured_cents: 0, taken_at: '2026-12-01T10:00:00Z', failure_code: null, ...fields,
});
const refusal = (message: string, status = 409) => new ServiceAnswerError(status, message, { message });

function setUp(api: Partial<DepositApi> = {}, training = false) {
  const events: DepositEvent[] = [];
  const display = { beginCardWait: vi.fn(), endCardWait: vi.fn() };
  const deps = {
    api: {
      take: vi.fn(async () => deposit()),
      read: vi.fn(async () => deposit()),
      pending: vi.fn(async () => null),
      cancel: vi.fn(async () => deposit({ status: 'canceled' })),
      release: vi.fn(async () => ({ state: 'done' as const, deposit: deposit({ status: 'released' }) })),
      capture: vi.fn(async () => ({ state: 'done' as const, deposit: deposit({ status: 'captured' }) })),
      ...api,
    },
    display,
    refreshBooking: vi.fn(),
    declined: vi.fn(),
    inTraining: () => training,
    newId: (() => {
      let next = 0;
      return () => `id-${(next += 1)}`;
    })(),
    keys: new Map(),
  };
  const desk = new DepositDesk(deps, (event) => events.push(event));
  desks.push(desk);
  return { desk, deps, events, display };
}

const draft = { orderId: 'order-1', method: 'card_hold', amountCents: 30000, activeCautionIds: [] } as const;

// A deposit left followed by a failed test would keep the next ones from following it.
const desks: DepositDesk[] = [];
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  for (const desk of desks.splice(0)) desk.dispose();
  vi.useRealTimers();
});

describe('a card deposit', () => {
  test('is followed every 1.5 s with the card-wait screen up, and taken when the card is held', async () => {
    const reads = [deposit({ method: 'card_saved' }), deposit({ method: 'card_saved', status: 'held' })];
    const { desk, deps, events, display } = setUp({ take: vi.fn(async () => deposit({ method: 'card_saved' })), read: vi.fn(async () => reads.shift()!) });
    await desk.take({ ...draft, method: 'card_saved' });
    expect(display.beginCardWait).toHaveBeenCalledWith({ requestId: 'card-wait-id-2', purpose: 'caution_saved', amountCents: 30000 });
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS - 1);
    expect(deps.api.read).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS);
    expect(deps.api.read).toHaveBeenCalledTimes(2);
    expect(events.at(-1)).toEqual({ kind: 'taken', deposit: deposit({ method: 'card_saved', status: 'held' }) });
    expect(display.endCardWait).toHaveBeenCalledWith('card-wait-id-2');
    expect(deps.refreshBooking).toHaveBeenCalledOnce();
  });

  test('still awaited after 150 s is shown as still validating and read every 5 s', async () => {
    const { desk, deps, events } = setUp();
    await desk.take(draft);
    await vi.advanceTimersByTimeAsync(STILL_VALIDATING_AFTER_MS);
    const readsBefore = vi.mocked(deps.api.read).mock.calls.length;
    expect(events.at(-1)).toMatchObject({ kind: 'waiting', stillValidating: true });
    await vi.advanceTimersByTimeAsync(SLOW_POLL_MS - 1);
    expect(vi.mocked(deps.api.read).mock.calls.length).toBe(readsBefore);
    await vi.advanceTimersByTimeAsync(1);
    expect(vi.mocked(deps.api.read).mock.calls.length).toBe(readsBefore + 1);
    desk.dispose();
  });

  test.for([
    ['a decline', { status: 'failed', failure_code: 'CAUTION_CARD_DECLINED' }, 'caution.error_card_declined', true],
    ['a cancel', { status: 'canceled', failure_code: 'CAUTION_CANCELED' }, 'caution.canceled', false],
    ['an expiry', { status: 'expired', failure_code: null }, 'caution.error_expired', false],
    ['a failure of the terminal', { status: 'failed', failure_code: 'READER_ACTION_FAILED' }, 'stripe.pay_error_reader_action_failed', false],
    ['a failure of no known code', { status: 'failed', failure_code: 'SOMETHING_NEW' }, 'caution.error_generic', false],
  ] as const)('ends on %s with its text', async ([, end, messageKey, decline]) => {
    const { desk, deps, events } = setUp({ read: vi.fn(async () => deposit(end)) });
    await desk.take(draft);
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS);
    expect(events.at(-1)).toEqual({ kind: 'refused', messageKey, decline });
    expect(deps.declined).toHaveBeenCalledTimes(decline ? 1 : 0);
  });

  test('a failed read ends the follow with its text and takes the card-wait screen down', async () => {
    const { desk, events, display, deps } = setUp({ read: vi.fn(async () => Promise.reject(refusal('CAUTION_NOT_FOUND', 404))) });
    await desk.take(draft);
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS * 3);
    expect(deps.api.read).toHaveBeenCalledOnce();
    expect(events.at(-1)).toEqual({ kind: 'refused', messageKey: 'caution.error_not_found', decline: false });
    expect(display.endCardWait).toHaveBeenCalledOnce();
  });

  test('left unfinished is followed again when its booking opens, never twice at once', async () => {
    const { desk, deps, display } = setUp({ pending: vi.fn(async () => deposit()) });
    await desk.resume('order-1');
    await desk.resume('order-1');
    expect(display.beginCardWait).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS);
    expect(deps.api.read).toHaveBeenCalledOnce();
    desk.dispose();
    expect(display.endCardWait).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(DEPOSIT_POLL_MS * 3);
    expect(deps.api.read).toHaveBeenCalledOnce();
  });
});

describe('taking a deposit', () => {
  test('a changed set of deposits refreshes the booking and the same request goes again under its key', async () => {
    const take = vi.fn<DepositApi['take']>().mockRejectedValueOnce(refusal('CAUTION_SET_CHANGED')).mockRejectedValueOnce(refusal('CAUTION_CHEQUE_DUPLICATE')).mockResolvedValue(deposit({ method: 'cheque', status: 'active' }));
    const { desk, deps, events } = setUp({ take });
    const cheque = { ...draft, method: 'cheque', chequeNumber: '1' } as const;
    await desk.take(cheque);
    expect(deps.refreshBooking).toHaveBeenCalledOnce();
    expect(events.at(-1)).toEqual({ kind: 'refused', messageKey: 'caution.error_set_changed', decline: false });
    await desk.take(cheque);
    await desk.take(cheque);
    const sentKeys = take.mock.calls.map(([body]) => body.idempotency_key);
    expect(sentKeys[1]).toBe(sentKeys[0]);
    expect(sentKeys[2]).not.toBe(sentKeys[1]);
    expect(events.at(-1)).toMatchObject({ kind: 'taken' });
  });

  test('is off in training', async () => {
    const { desk, deps, events } = setUp({}, true);
    await desk.take(draft);
    await desk.resume('order-1');
    expect(deps.api.take).not.toHaveBeenCalled();
    expect(deps.api.pending).not.toHaveBeenCalled();
    expect(events).toEqual([{ kind: 'refused', messageKey: 'caution.error_method_unavailable', decline: false }]);
  });
});

describe('settling a deposit', () => {
  test('a release the service has not settled yet is shown in progress', async () => {
    const { desk, events, deps } = setUp({ release: vi.fn(async () => ({ state: 'in_progress' as const, deposit: deposit({ status: 'held' }) })) });
    await desk.release('c1');
    expect(events).toEqual([{ kind: 'in_progress', deposit: deposit({ status: 'held' }) }]);
    expect(deps.refreshBooking).toHaveBeenCalledOnce();
  });

  test('a capture with a problem is refused before it is sent', async () => {
    const { desk, events, deps } = setUp();
    await desk.capture(deposit({ status: 'held' }), { amountCents: 40000, nature: 'indemnite', reason: 'x' });
    expect(deps.api.capture).not.toHaveBeenCalled();
    expect(events).toEqual([{ kind: 'refused', messageKey: 'caution.error_amount_above_held', decline: false }]);
    await desk.capture(deposit({ status: 'held' }), { amountCents: 10000, nature: 'complement_prix', reason: ' Casse ' });
    expect(deps.api.capture).toHaveBeenCalledWith('c1', { amount_cents: 10000, nature: 'complement_prix', reason: 'Casse' });
  });
});
