import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useLastClosedSession, useSessionLookup } from './cash.api.ts';
import { CloseSessionDialog } from './CloseSessionDialog';
import { drawerDialogsShown, NO_DRAWER_DIALOG } from './drawer-dialogs-shown.ts';
import { EndOfDayDialog } from './EndOfDayDialog';
import { OpenSessionDialog } from './OpenSessionDialog';
import { SealedResult } from './SealedResult';
import { varianceAwaitingReason, type SessionLookup } from './session-model.ts';

type Drawer = 'open' | 'close' | null;

export interface CashDialogs {
  openDrawer(): void;
  closeDrawer(): void;
  endOfDay(): void;
}

const CashDialogsContext = createContext<CashDialogs | null>(null);

/**
 * Holds the drawer dialogs for the screens under it (the till, the end of day). The closing
 * dialog needs an open session: asked for while none is known, it does not show. While no other
 * drawer dialog is up, a variance of the last closing still waiting for its required reason is
 * asked for, with the right to give it.
 */
export function CashDialogsProvider({
  heldTicketCount = 0,
  onDepositCheques,
  onOpenLiveReport,
  children,
}: {
  heldTicketCount?: number;
  onDepositCheques: () => void;
  onOpenLiveReport: () => void;
  children: ReactNode;
}) {
  const [drawer, setDrawer] = useState<Drawer>(null);
  // The end of day stays beneath the closing it opens, and takes the cashier on once the drawer is counted.
  const [endOfDay, setEndOfDay] = useState(false);
  const lookup = useSessionLookup();
  // The closing dialog keeps the session it counts: once sealed, the lookup reads "none" while
  // the dialog still shows the result and asks for its reason.
  const [closing, setClosing] = useState<Extract<SessionLookup, { state: 'open' }> | null>(null);
  if (drawer === 'close' && lookup.state === 'open' && closing?.current !== lookup.current) setClosing(lookup);
  const mayQualify = usePermissions().has('can_close_session');
  const known = lookup.state === 'open' || lookup.state === 'none';
  const lastClosed = useLastClosedSession(mayQualify && known).data?.last_closed;
  const thresholdCents = known ? (lookup.current.variance_reason_threshold_cents ?? 0) : 0;
  const awaiting = known && drawer === null && !endOfDay ? varianceAwaitingReason(lastClosed, thresholdCents) : null;
  // Given, with only its document failing: the dialog may be left for this run.
  const [leftBehind, setLeftBehind] = useState<string | null>(null);
  const actions = useMemo<CashDialogs>(() => ({ openDrawer: () => setDrawer('open'), closeDrawer: () => setDrawer('close'), endOfDay: () => setEndOfDay(true) }), []);
  useEffect(() => drawerDialogsShown.set({ opening: drawer === 'open', closing: drawer === 'close', endOfDay }), [drawer, endOfDay]);
  useEffect(() => () => drawerDialogsShown.set(NO_DRAWER_DIALOG), []);
  const dismiss = () => {
    setDrawer(null);
    setClosing(null);
  };
  return (
    <CashDialogsContext.Provider value={actions}>
      {children}
      {endOfDay && (
        <EndOfDayDialog
          lookup={lookup}
          onCloseDrawer={() => setDrawer('close')}
          onDepositCheques={() => {
            setEndOfDay(false);
            onDepositCheques();
          }}
          onOpenLiveReport={() => {
            setEndOfDay(false);
            onOpenLiveReport();
          }}
          onClose={() => setEndOfDay(false)}
        />
      )}
      {drawer === 'open' && <OpenSessionDialog onClose={dismiss} />}
      {awaiting && awaiting.id !== leftBehind && <SealedResult closed={awaiting} thresholdCents={thresholdCents} later onDone={() => setLeftBehind(awaiting.id)} />}
      {drawer === 'close' && closing && (
        <CloseSessionDialog current={closing.current} session={closing.session} heldTicketCount={heldTicketCount} onClose={dismiss} />
      )}
    </CashDialogsContext.Provider>
  );
}

export function useCashDialogs(): CashDialogs {
  const dialogs = useContext(CashDialogsContext);
  if (!dialogs) throw new Error('useCashDialogs needs a CashDialogsProvider above it');
  return dialogs;
}
