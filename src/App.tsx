import { lazy, Suspense, useEffect, useRef, type ComponentType } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import './App.css';
import { AuthScreens } from './auth/AuthScreens';
import { EstablishmentPicker } from './auth/EstablishmentPicker';
import { ReauthScreen } from './auth/Reauthentication';
import { createShopLockNotice } from './auth/shop-lock-notice.ts';
import { EmptyFrame } from './boot/EmptyFrame';
import { LoadingView } from './boot/LoadingView';
import { onDemandComponent } from './boot/OnDemand';
import { loadScreen, partLoader } from './navigation/screen-modules.ts';
import { chooseScreen, type ScreenChoice, type ScreenName } from './boot/screen-rules';
import { OperatorKeypad } from './operator/OperatorKeypad';
import { AdoptionScreen } from './register/AdoptionScreen';
import { shopLocked } from './services/api.ts';
import { startHeartbeat } from './services/heartbeat.service.ts';
import { useRealtime } from './services/use-realtime.ts';
import { diagnostics } from './services/diagnostics.service.ts';
import { useEstablishmentProfile, useRegisterStatus, useViewer } from './services/session-queries.ts';
import { registerLabelOf } from './register/register.logic.ts';
import { restoreResident, useSession } from './services/session.service.ts';
import { storedRegisterToken, storedSessionToken } from './services/stored-identity.ts';
import { claimsOf } from './services/token-claims.ts';
import { ConnectivityIndicator } from './shell/ConnectivityIndicator.tsx';
import { pushToast } from './components';
import { settleTrainingReturn } from './training/training.logic.ts';
import { ForcedUpdateGate } from './updates/ForcedUpdateGate';

// The customer display is fetched once the first screen shows; one that cannot be had is left out, as a till without a display.
const DisplayShell = lazy(() =>
  import('./customer-display/controller/DisplayShell.tsx').then(
    (module) => ({ default: module.DisplayShell }),
    () => ({ default: () => null }),
  ),
);

const loadFrame = partLoader('frame', 'the frame', () => import('./shell/AppFrame').then((module) => module.AppFrame));

/** The screens that exist so far, by the name the rules choose; each later screen adds its line. */
const SCREENS: Partial<Record<ScreenName, ComponentType<{ choice: ScreenChoice }>>> = {
  loading: LoadingView,
  'sign-in': AuthScreens,
  'establishment-picker': EstablishmentPicker,
  'register-adoption': AdoptionScreen,
  frame: onDemandComponent(loadFrame, <LoadingView />),
  'operator-keypad': OperatorKeypad,
  reauth: ReauthScreen,
};

/**
 * The frame and the till come first, fetched as soon as the first screen shows, whatever it is:
 * in a task of their own, as the first render's effects run before it counts as drawn.
 */
function usePreloadedFrame() {
  useEffect(() => {
    const timer = setTimeout(() => {
      loadFrame().catch(() => {});
      loadScreen('caisse').catch(() => {});
    }, 0);
    return () => clearTimeout(timer);
  }, []);
}

/** Runs the resident restore on the first render without any session, and after an expiry. */
function useResidentRestore(token: string | null, handoverToken: string | null, expired: boolean) {
  const firstRender = useRef({ token, handoverToken });
  useEffect(() => {
    if (!firstRender.current.token && !firstRender.current.handoverToken) void restoreResident();
  }, []);
  useEffect(() => {
    if (token && expired) void restoreResident(claimsOf(storedSessionToken()).sub ?? '');
  }, [token, expired]);
}

/** Says once, after the reload that left training, that the till is back in the real shop. */
function useTrainingReturnToast() {
  const { t } = useTranslation();
  useEffect(() => {
    const how = settleTrainingReturn();
    if (how) pushToast({ message: t(how === 'left' ? 'training.returned_toast' : 'training.ended_toast'), tone: 'info', testId: 'training-returned' });
  }, [t]);
}

/** Crash reports and the log say which shop, register and role they come from. */
function useDiagnosticsIdentity(token: string | null, registerLabel: string | null, role: string | null) {
  useEffect(() => {
    diagnostics.updateContext({ establishmentId: claimsOf(token).establishmentId ?? null, register: registerLabel, role });
  }, [token, registerLabel, role]);
}

const shopLockNotice = createShopLockNotice();

/** The service said the shop is locked: the profile is read again and the operator told once. */
function useShopLockedNotice(token: string | null, status: string | null) {
  const { t } = useTranslation();
  const client = useQueryClient();
  useEffect(() => shopLockNotice.statusSeen(status), [status]);
  useEffect(
    () =>
      shopLocked.subscribe(() => {
        if (!shopLockNotice.signalled(token !== null, status)) return;
        void client.invalidateQueries({ queryKey: ['establishment'] });
        pushToast({ message: t('shop.locked_neutral'), tone: 'error' });
      }),
    [client, t, token, status],
  );
}

/** The till's root: the first screen rule that applies decides what shows. */
export function App() {
  const session = useSession();
  const registerStatus = useRegisterStatus();
  const profile = useEstablishmentProfile();
  const viewer = useViewer();
  useDiagnosticsIdentity(session.token, registerLabelOf(registerStatus), viewer?.role ?? null);
  useShopLockedNotice(session.token, profile.profile ? (profile.profile.operating_status ?? 'active') : null);
  useEffect(startHeartbeat, []);
  useRealtime(session.token, registerStatus.kind === 'ready' || registerStatus.kind === 'unverified');
  useTrainingReturnToast();
  useResidentRestore(session.token, session.handoverToken, session.endReason === 'expired');
  usePreloadedFrame();

  // The till counts as having been ready with a token once the frame showed with it.
  const readyWith = useRef<string | null>(null);
  const choice = chooseScreen({
    handoverToken: session.handoverToken !== null,
    lockedInThisRun: session.lockedInThisRun,
    signedIn: session.token !== null,
    residentRestoreRunning: session.restoring,
    registerTokenStored: storedRegisterToken() !== null,
    justSignedOut: session.justSignedOut,
    establishmentChoicePending: session.choice !== null,
    sessionEndReason: session.endReason,
    everReadyWithToken: session.token !== null && readyWith.current === session.token,
    profileReady: profile.ready,
    registerStatus: registerStatus.kind === 'unverified' ? 'ready' : registerStatus.kind,
  });
  useEffect(() => {
    if (choice.screen === 'frame' && !choice.lock) readyWith.current = session.token;
  });
  const Screen = SCREENS[choice.screen];
  return (
    <>
      {Screen ? <Screen choice={choice} /> : <EmptyFrame />}
      {/* Inside the frame the top bar carries the indicator; the other screens show it on its own. */}
      {choice.screen !== 'frame' && <ConnectivityIndicator />}
      <Suspense fallback={null}>
        <DisplayShell token={session.token} profile={profile.profile} />
      </Suspense>
      <ForcedUpdateGate />
    </>
  );
}
