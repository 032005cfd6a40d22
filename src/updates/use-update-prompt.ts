import { useEffect, useState } from 'react';
import { updateCheckRequested } from '../services/use-realtime.ts';
import { badgeShown, promptOpen, startQuietChecks } from './quiet-checks.ts';
import { isSnoozed, readSnooze, writeSnooze } from './snooze.ts';
import { useUpdateController, type ControllerFactory } from './use-update-controller.ts';
import type { UpdateState } from './update-controller.ts';

export const SNOOZE_REREAD_MS = 60_000;

export interface PromptInputs {
  signedIn: boolean;
  ticketCalm: boolean;
  blocked: boolean;
}

export interface UpdatePromptState {
  state: UpdateState;
  open: boolean;
  /** Opens the prompt for the pending version; null while the top bar shows no badge. */
  openFromBadge: (() => void) | null;
  /** "Later" or closing: the pending version waits four hours. Does nothing while installing. */
  later(): void;
  /** Installs while the ticket is calm; otherwise says why not. */
  install(): void;
  /** The operator pressed install with something on the ticket. */
  installRefused: boolean;
}

/**
 * The background update offer: quiet checks while signed in, the prompt when the till is idle
 * (or the operator asks from the badge), "later" for four hours, installs only on a calm ticket.
 */
export function useUpdatePrompt({ signedIn, ticketCalm, blocked }: PromptInputs, make?: ControllerFactory): UpdatePromptState {
  const [state, controller] = useUpdateController({}, make);
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  const [refusedFor, setRefusedFor] = useState<string | null>(null);
  // The snooze record and the time, read again every minute while snoozed.
  const [clock, setClock] = useState(() => ({ snooze: readSnooze(), now: Date.now() }));
  const reread = () => setClock({ snooze: readSnooze(), now: Date.now() });

  useEffect(() => {
    if (!signedIn) return;
    const checks = startQuietChecks(() => void controller.check({ quiet: true }));
    const stopListening = updateCheckRequested.subscribe(() => checks.request());
    return () => {
      stopListening();
      checks.stop();
    };
  }, [signedIn, controller]);

  const pendingVersion = state.pending?.version ?? null;
  // A version found later is judged on the record and the time of then.
  useEffect(() => {
    if (pendingVersion !== null) reread();
  }, [pendingVersion]);
  const snoozed = pendingVersion !== null && isSnoozed(clock.snooze, pendingVersion, clock.now);
  // While snoozed, the end of the snooze takes effect within a minute.
  useEffect(() => {
    if (!snoozed) return;
    const timer = setInterval(reread, SNOOZE_REREAD_MS);
    return () => clearInterval(timer);
  }, [snoozed]);

  const installing = state.status === 'installing';
  const facts = { signedIn, ticketCalm, blocked, pendingVersion, installing, openedFor, snoozed };
  const open = promptOpen(facts);
  return {
    state,
    open,
    openFromBadge: badgeShown(facts) ? () => setOpenedFor(pendingVersion) : null,
    later() {
      if (installing || pendingVersion === null) return;
      writeSnooze(pendingVersion, Date.now());
      setOpenedFor(null);
      setRefusedFor(null);
      reread();
    },
    install() {
      if (!ticketCalm) {
        setRefusedFor(pendingVersion);
        return;
      }
      setRefusedFor(null);
      void controller.install();
    },
    installRefused: refusedFor !== null && refusedFor === pendingVersion && !ticketCalm,
  };
}
