import { act, renderHook } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { tillCalm } from '../boot/calm-state.ts';
import { drawerDialogsShown, NO_DRAWER_DIALOG } from '../cash/drawer-dialogs-shown.ts';
import { BLANK_TICKET } from '../till/ticket/ticket-state.ts';
import { tillTicket } from '../till/ticket/till-ticket.ts';
import { installRunning } from '../updates/install-running.ts';
import { useTillCalm } from './use-till-calm.ts';

const frame = { signedIn: true, sessionEnded: false, rentalScreen: false };

afterEach(() => {
  tillTicket.replaceTicket(BLANK_TICKET);
  drawerDialogsShown.set(NO_DRAWER_DIALOG);
  installRunning.set(false);
});

test('the till as the frame sees it: ticket, payment, drawer dialogs and an install, published for the parts outside', () => {
  const { result, unmount } = renderHook(() => useTillCalm(frame));
  expect([result.current.ticketCalm, result.current.blocked]).toEqual([true, false]);

  act(() => tillTicket.setNote({ text: 'À rappeler', isPublic: false }));
  expect([result.current.ticketCalm, result.current.paymentInFlight]).toEqual([false, false]);
  act(() => tillTicket.setShowPayment(true));
  expect(tillCalm.get()).toEqual({ ticketCalm: false, paymentInFlight: true, tillBusy: false });

  act(() => tillTicket.replaceTicket(BLANK_TICKET));
  act(() => drawerDialogsShown.set({ ...NO_DRAWER_DIALOG, closing: true }));
  expect([result.current.ticketCalm, result.current.blocked]).toEqual([true, true]);
  act(() => drawerDialogsShown.set(NO_DRAWER_DIALOG));
  act(() => installRunning.set(true));
  expect(result.current.blocked).toBe(true);
  expect(tillCalm.get().tillBusy).toBe(true);

  // Gone with the frame: nothing is said to be under way.
  unmount();
  expect(tillCalm.get()).toEqual({ ticketCalm: true, paymentInFlight: false, tillBusy: false });
});

test.for([
  { name: 'the rentals screen', facts: { ...frame, rentalScreen: true } },
  { name: 'an ended session', facts: { ...frame, sessionEnded: true } },
])('$name blocks the update offer', ({ facts }) => {
  const { result } = renderHook(() => useTillCalm(facts));
  expect(result.current.blocked).toBe(true);
});
