// The terminal's part of the payment panel: its tender, its entry, the orphans, the close guard
// and the automatic recording after a terminal payment that pays the whole ticket.

import { useEffect, useState } from 'react';
import type { TillTender } from '@tarvo/caisse-core';
import { storedTraining } from '../../services/stored-identity.ts';
import { nextShare, panelFigures, type PaymentLine, type Split } from '../payment/payment-lines.ts';
import { capturedLines } from './close-guard.ts';
import { OrphanPayments } from './OrphanPayments';
import { terminalUsable } from './reader-choice.ts';
import { TerminalEntry } from './TerminalEntry';
import { TerminalMessageLine } from './TerminalMessageLine';
import { TerminalRefundGuard } from './TerminalRefundGuard';
import { autoRecordCandidate, disarmAutoRecord, tillTerminal, useTillTerminal } from './till-terminal.ts';
import { useReaderRefresh } from './use-reader-refresh.ts';
import './terminal.css';

/** Terminal payments are not taken in training. */
export const terminalOffered = () => storedTraining() === null;

type Guarded = { action: () => void; concerned: readonly PaymentLine[] };

interface TerminalTenderOptions {
  lines: readonly PaymentLine[];
  dueCents: number;
  split: Split | null;
  open: boolean;
  verifying: boolean;
  /** Whether the gate lets the sale be recorded now. */
  recordable: boolean;
  record: () => void;
  setLines: (lines: readonly PaymentLine[]) => void;
  /** Tells the cashier why a tender was not taken. */
  refuse: (key: string) => void;
}

export function useTerminalTender({ lines, dueCents, split, open, verifying, recordable, record, setLines, refuse }: TerminalTenderOptions) {
  const terminal = useTillTerminal();
  const offered = terminalOffered();
  const [entryOpen, setEntryOpen] = useState(false);
  const [guarded, setGuarded] = useState<Guarded | null>(null);
  useReaderRefresh(open && offered, entryOpen);
  useEffect(() => {
    if (open && offered) void tillTerminal.refreshOrphans();
  }, [open, offered]);

  // Armed by a payment captured on an empty list: it records once it is the ticket's only line and pays it all.
  useEffect(() => {
    const armed = autoRecordCandidate();
    if (!armed) return;
    const only = lines.length === 1 && lines[0]!.stripePaymentIntentId === armed.paymentIntentId;
    if (!only || armed.amountCents !== dueCents || dueCents <= 0) return disarmAutoRecord();
    if (!open || verifying) return;
    disarmAutoRecord();
    setEntryOpen(false);
    if (recordable) record();
  }, [lines, dueCents, open, verifying, recordable, record]);

  const remainingCents = panelFigures(lines, dueCents).remainingCents;
  const pending = terminal.pending;
  // A payment captured (or a captured line gone): the entry has done its part.
  const capturedCount = capturedLines(lines).length;
  useEffect(() => setEntryOpen(false), [capturedCount]);

  /** Runs an action that would take captured lines off the ticket only once they are refunded. */
  const guard = (concerned: readonly PaymentLine[], action: () => void) => {
    if (pending) return refuse('stripe.terminal_pending_blocks');
    if (concerned.length === 0) return action();
    setGuarded({ concerned, action });
  };

  return {
    tenders: (taken: readonly TillTender[]) => taken.filter((tender) => tender !== 'terminal' || offered),
    usable: terminalUsable(terminal.readers),
    pendingCents: pending?.amountCents ?? null,
    /** True when the tender was the terminal's (its entry opens) or nothing may be added now. */
    take(tender: TillTender): boolean {
      if (pending) {
        refuse('stripe.terminal_pending_blocks');
        return true;
      }
      if (tender !== 'terminal') return false;
      setEntryOpen(true);
      return true;
    },
    closePanel: (close: () => void) => guard(capturedLines(lines), close),
    /** A line edit that removes captured lines asks first. */
    changeLines(next: readonly PaymentLine[]) {
      const removed = capturedLines(lines).filter((line) => !next.some((kept) => kept.id === line.id));
      guard(removed, () => setLines(next));
    },
    view: (
      <>
        {(entryOpen || pending) && offered && <TerminalEntry prefillCents={nextShare(remainingCents, split)} remainingCents={remainingCents} onClose={() => setEntryOpen(false)} />}
        {!entryOpen && !pending && <TerminalMessageLine message={terminal.message} />}
        {offered && <OrphanPayments lines={lines} />}
        {guarded && (
          <TerminalRefundGuard
            concerned={guarded.concerned}
            messageKey="stripe.tpe_guard_close"
            onKeep={() => setGuarded(null)}
            onRefunded={() => {
              setGuarded(null);
              guarded.action();
            }}
          />
        )}
      </>
    ),
  };
}
