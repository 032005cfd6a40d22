import { useEffect, useSyncExternalStore } from 'react';
import { NOTHING_ON_THE_TILL, tillCalm, tillCalmState, type CalmState } from '../boot/calm-state.ts';
import { drawerDialogsShown } from '../cash/drawer-dialogs-shown.ts';
import { overlayCount, subscribeOverlays } from '../components';
import { updateRequired } from '../services/api.ts';
import { ticketLockedBySubmission, tillSubmission } from '../till/payment/submission-store.ts';
import { ticketActivityOf } from '../till/ticket/ticket-activity.ts';
import { useTillTicket } from '../till/ticket/till-ticket.ts';
import { installRunning } from '../updates/install-running.ts';

interface FrameFacts {
  signedIn: boolean;
  /** The sign-in session ended under the frame (it asks for the password again). */
  sessionEnded: boolean;
  rentalScreen: boolean;
}

const subscribeUpdateRequired = (listener: () => void) => updateRequired.subscribe(listener);

/**
 * Whether the till may be interrupted now, from its ticket, its drawer dialogs and the frame;
 * what the parts outside the frame need of it is published for them.
 */
export function useTillCalm({ signedIn, sessionEnded, rentalScreen }: FrameFacts): CalmState {
  const { ticket } = useTillTicket();
  const drawer = useSyncExternalStore(drawerDialogsShown.subscribe, drawerDialogsShown.get);
  const recording = useSyncExternalStore(tillSubmission.subscribe, ticketLockedBySubmission);
  const installing = useSyncExternalStore(installRunning.subscribe, installRunning.get);
  const required = useSyncExternalStore(subscribeUpdateRequired, () => updateRequired.get() !== null);
  const overlays = useSyncExternalStore(subscribeOverlays, overlayCount);
  const tillBusy = recording || installing;
  const calm = tillCalmState(
    ticketActivityOf(ticket),
    {
      openSessionDialog: drawer.opening,
      closeSessionDialog: drawer.closing,
      endOfDayChecklist: drawer.endOfDay,
      sessionEnded,
      updateRequired: required,
      tillBusy,
      rentalScreen,
    },
    signedIn,
    overlays > 0,
  );
  const { ticketCalm, paymentInFlight } = calm;
  useEffect(() => tillCalm.set({ ticketCalm, paymentInFlight, tillBusy }), [ticketCalm, paymentInFlight, tillBusy]);
  useEffect(() => () => tillCalm.set(NOTHING_ON_THE_TILL), []);
  return calm;
}
