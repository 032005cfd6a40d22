import { afterEach, describe, expect, test, vi } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { createLeaveGuard } from '../../navigation/leave-guard.ts';
import { addArticle } from './cart.ts';
import { ticketLeaveSource, tillTicket } from './till-ticket.ts';

describe('the ticket before the leave guard', () => {
  afterEach(() => tillTicket.reset());

  const putSaddleOnTicket = () => {
    const added = addArticle(tillTicket.getState().ticket, sampleProduct({ name: 'Selle', price_cents: 1200 }), null);
    if (!added.ok) throw new Error('the article was not added');
    tillTicket.replaceTicket(added.ticket);
  };

  const guarded = () => {
    const guard = createLeaveGuard();
    guard.register(ticketLeaveSource);
    return guard;
  };

  test('an empty ticket lets a lock through at once', () => {
    const guard = guarded();
    const lock = vi.fn();
    guard.requestLeave(lock);
    expect([lock.mock.calls.length, guard.snapshot().pending]).toEqual([1, null]);
  });

  test('a ticket holding lines asks before a lock, and goes on once the cashier leaves', () => {
    putSaddleOnTicket();
    const guard = guarded();
    const lock = vi.fn();
    guard.requestLeave(lock);
    expect([lock.mock.calls.length, guard.snapshot().pending?.sources]).toEqual([0, [ticketLeaveSource]]);
    guard.confirm();
    expect(lock).toHaveBeenCalledOnce();
  });

  test('the lines stay on the ticket whatever screen the till is left for', () => {
    putSaddleOnTicket();
    const guard = guarded();
    const go = vi.fn();
    guard.requestLeave(go, { to: { screen: 'catalogue' } });
    expect(go).toHaveBeenCalledOnce();
  });
});
