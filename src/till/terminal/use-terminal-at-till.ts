import { useEffect } from 'react';
import type { LeaveSource } from '../../navigation/leave-guard.ts';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { capturedLines } from './close-guard.ts';
import { terminalOffered } from './TerminalTender';
import { tillTerminal } from './till-terminal.ts';

/** Leaving the till with a payment on the reader, or a captured one on the ticket, asks first. */
export const terminalLeaveSource: LeaveSource = {
  read: () => tillTerminal.get().pending !== null || capturedLines(tillTicket.getState().ticket.paymentLines as readonly PaymentLine[]).length > 0,
  messageKey: 'stripe.tpe_guard_nav_confirm',
};

/**
 * While the till shows: an unfinished payment of this till is followed again when it opens, the
 * orphans are read, leaving asks first, and the follow stops when the till goes away.
 */
export function useTerminalAtTill(guard: { register(source: LeaveSource): () => void }) {
  useEffect(() => {
    if (!terminalOffered()) return;
    const unregister = guard.register(terminalLeaveSource);
    void tillTerminal.resume();
    void tillTerminal.refreshOrphans();
    return () => {
      unregister();
      tillTerminal.stop();
    };
  }, [guard]);
}
