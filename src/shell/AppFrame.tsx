import { attestationAppliesIn, countryProfileOf } from '@tarvo/caisse-core';
import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ReauthDialog } from '../auth/Reauthentication';
import { ShopSwitchDialog, useMyShops } from '../auth/ShopSwitchDialog';
import type { ScreenChoice } from '../boot/screen-rules';
import { Callout, pushToast, Spinner, Text } from '../components';
import { useRailAlerts } from '../navigation/rail-badges.ts';
import type { HandOff } from '../navigation/hand-off.ts';
import { closedInTraining, entryOf, type AccessContext } from '../navigation/registry.ts';
import { useNotificationToasts } from '../notifications/use-notifications.ts';
import { useMessengerUnread, useSignedInMessenger } from '../help/messenger/use-messenger.ts';
import { LanServerKeeper } from '../customer-display/lan/LanServerKeeper';
import { LockDialog } from '../operator/LockDialog';
import { has } from '../permissions/permissions.ts';
import { useFullViewer } from '../permissions/use-permissions.ts';
import { useSessionLookup } from '../cash/cash.api.ts';
import { platform } from '../platform';
import { registerLabelOf } from '../register/register.logic.ts';
import { GlobalSearch } from '../search/GlobalSearch';
import { useEstablishmentProfile, useRegisterStatus } from '../services/session-queries.ts';
import { lock, useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { builtScreens } from '../navigation/screen-modules.ts';
import { tillTicket } from '../till/ticket/till-ticket.ts';
import { visibilityContext } from '../settings/sections.ts';
import { TrainingBanner } from '../training/TrainingBanner';
import { TrainingEntryDialog, useTrainingOptions } from '../training/TrainingEntryDialog';
import { UpdatePrompt } from '../updates/UpdatePrompt';
import { useUpdatePrompt } from '../updates/use-update-prompt.ts';
import { AccountMenu, type AccountRow } from './AccountMenu';
import { LeaveDialog } from './LeaveDialog';
import { NavigationProvider, useNavigation } from './navigation-state';
import { Rail } from './Rail';
import { RecordPanelsProvider } from './record-panels';
import { ScreenSlot } from './ScreenSlot';
import { ShortcutSheet } from './ShortcutSheet';
import { modifierSymbol, opensShortcutSheet } from './shortcuts.ts';
import { TopBar, type RegisterControls } from './TopBar';
import { useTillCalm } from './use-till-calm.ts';
import './frame.css';

// Fetched after the frame: what lets the sale drawer start a return on the till's ticket.
const TillReturnStarterHost = lazy(() => import('../till/returns/TillReturnStarterHost'));
// The send to the accountant that any screen may open.
const AccountantSendHost = lazy(() => import('../accountant/AccountantSendHost'));

/**
 * The signed-in till: rail, top bar and the current screen, under the viewer's rights. While the
 * till is locked in this run it stays behind the lock dialog, inert.
 */
export function AppFrame({ choice }: { choice: ScreenChoice }) {
  const viewer = useFullViewer();
  const training = storedTraining() !== null;
  const locked = choice.screen === 'frame' && choice.lock;
  const country = useEstablishmentProfile().profile?.legal_country_code;
  const tradeInsOffered = country !== undefined && countryProfileOf(country).usedGoods.tradeIns === 'offered';
  // Rights wait for the viewer: until it is known, nothing falls back.
  const access = useMemo<AccessContext | null>(
    () => (viewer ? { viewer, training, tarvoLinked: false, tradeInsOffered, built: builtScreens } : null),
    [viewer, training, tradeInsOffered],
  );
  return (
    <NavigationProvider access={access}>
      <RecordPanelsProvider>
        <FrameLayout choice={choice} access={access} locked={locked} />
      </RecordPanelsProvider>
    </NavigationProvider>
  );
}

function FrameLayout({ choice, access, locked }: { choice: ScreenChoice; access: AccessContext | null; locked: boolean }) {
  const { t } = useTranslation();
  const viewer = useFullViewer();
  const { profile } = useEstablishmentProfile();
  const status = useRegisterStatus();
  const navigation = useNavigation();
  const training = storedTraining();
  const options = useTrainingOptions();
  const myShops = useMyShops();
  const [menuOpen, setMenuOpen] = useState(false);
  const [entering, setEntering] = useState(false);
  const [switching, setSwitching] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const alerts = useRailAlerts(access?.viewer ?? null);
  useNotificationToasts();
  const signedIn = !locked && viewer !== null;
  const sessionEnded = useSession().endReason !== null;
  const calm = useTillCalm({ signedIn, sessionEnded, rentalScreen: navigation.route.screen === 'location' });
  const updatePrompt = useUpdatePrompt({ signedIn, ticketCalm: calm.ticketCalm, blocked: calm.blocked });
  const registerLabel = registerLabelOf(status);
  const shopName = profile?.commercial_name?.trim() || profile?.name || null;
  const visibility = visibilityContext(viewer, {
    training: training !== null,
    desktopHost: platform.setting === 'desktop',
    attestationApplies: attestationAppliesIn(profile?.legal_country_code),
  });

  const canLock = !locked && viewer !== null && viewer.pin_switch_available;
  useSignedInMessenger();
  const messengerUnread = useMessengerUnread();
  const cashSession = useSessionLookup();
  const toRegister = (action: HandOff['action']) => navigation.navigate({ screen: 'caisse' }, { kind: 'register', action });
  const registerControls: RegisterControls | null =
    !locked && viewer !== null && has(viewer, 'can_sell') && registerLabel !== null && (cashSession.state === 'open' || cashSession.state === 'none')
      ? { open: cashSession.state === 'open', onOpen: () => toRegister('open'), onEndOfDay: () => toRegister('end_of_day') }
      : null;
  // A failed lock leaves the operator signed in, with nothing stored.
  // A ticket holding lines asks first; the next operator starts on an empty one.
  const lockTill = () =>
    navigation.guard.requestLeave(() => {
      tillTicket.reset();
      void lock().catch(() => pushToast({ message: t('operator.lock_failed'), tone: 'error' }));
    });
  const rows: AccountRow[] = [
    ...(!training && viewer && options.data?.available === true ? [{ id: 'training-open', label: t('training.open'), tone: 'training' as const, onSelect: () => setEntering(true) }] : []),
    ...(!training && (myShops.data?.length ?? 0) > 1 ? [{ id: 'shop-switch-open', label: t('shop.switch_open'), onSelect: () => setSwitching(true) }] : []),
  ];

  // `?` opens the shortcut sheet on the till, where the keys are.
  const onTill = navigation.route.screen === 'caisse' && !locked;
  useEffect(() => {
    if (!onTill) return;
    const open = (event: KeyboardEvent) => {
      if (!opensShortcutSheet(event)) return;
      event.preventDefault();
      setShortcutsOpen(true);
    };
    window.addEventListener('keydown', open);
    return () => window.removeEventListener('keydown', open);
  }, [onTill]);

  const entry = entryOf(navigation.route.screen);
  const screenArea = () => {
    // Locked, the viewer is gone on purpose: the PIN pad stands alone, with nothing loading behind it.
    if (!access) return locked ? null : <Spinner />;
    if (closedInTraining(entry, access.training)) {
      return <Text tone="muted">{t(entry.workshop ? 'atelier.unavailable_in_training' : 'nav.unavailable_in_training')}</Text>;
    }
    // Going to where one already is brings a screen back fresh, unless it stays alive.
    if (!builtScreens.has(entry.id)) return null;
    return <ScreenSlot id={entry.id} instance={entry.keepAlive ? 'kept' : navigation.homeCounter} props={{ visibility }} />;
  };

  return (
    <div className="tv-frame" data-screen="frame">
      {access && (
        <div inert={locked}>
          <Rail
            access={access}
            current={navigation.route.screen}
            onOpen={(screen) => navigation.navigate({ screen })}
            counts={alerts.counts}
            settingsAlert={alerts.settingsAlerts.map((key) => t(key)).join(' · ') || null}
            search={{ onOpen: () => setSearchOpen(true), keys: `${modifierSymbol(platform.name)} K` }}
          />
        </div>
      )}
      <div className="tv-frame__main" inert={locked}>
        <TopBar
          title={t(entry.titleKey)}
          viewer={locked ? null : viewer}
          registerLabel={[shopName, registerLabel].filter(Boolean).join(' · ') || null}
          register={registerControls}
          onChangeOperator={canLock ? lockTill : undefined}
          onAccount={() => setMenuOpen(true)}
          onUpdateBadge={updatePrompt.openFromBadge ?? undefined}
          help={{ unread: messengerUnread, onOpen: () => navigation.navigate({ screen: 'settings', section: 'support' }) }}
        />
        {training && <TrainingBanner supervisorName={training.supervisorName} />}
        {status.kind === 'unverified' && <Callout tone="warning">{t('register.unverified')}</Callout>}
        <div className="tv-frame__screen" data-testid={`screen-${navigation.route.screen}`}>
          {screenArea()}
        </div>
      </div>
      <AccountMenu
        open={menuOpen && !locked}
        onClose={() => setMenuOpen(false)}
        viewer={viewer}
        place={[shopName, registerLabel].filter(Boolean).join(' · ')}
        rows={rows}
        requestLeave={(action) => navigation.guard.requestLeave(action)}
        onShortcuts={() => setShortcutsOpen(true)}
      />
      <ShortcutSheet open={shortcutsOpen && !locked} onClose={() => setShortcutsOpen(false)} />
      <GlobalSearch access={locked ? null : access} visibility={visibility} open={searchOpen && !locked} setOpen={setSearchOpen} />
      <LeaveDialog guard={navigation.guard} />
      <Suspense fallback={null}>
        <TillReturnStarterHost />
        <AccountantSendHost />
      </Suspense>
      <UpdatePrompt prompt={updatePrompt} />
      {platform.setting === 'desktop' && <LanServerKeeper />}
      {locked && <LockDialog />}
      {switching && <ShopSwitchDialog registerLabel={registerLabel} onClose={() => setSwitching(false)} />}
      {choice.screen === 'frame' && choice.reauthDialog && <ReauthDialog />}
      {entering && viewer && <TrainingEntryDialog viewer={viewer} profile={profile} onClose={() => setEntering(false)} />}
    </div>
  );
}
