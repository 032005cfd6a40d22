import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { EmptyFrame } from '../boot/EmptyFrame';
import type { ScreenChoice } from '../boot/screen-rules';
import { Callout, pushToast } from '../components';
import { LockDialog } from '../operator/LockDialog';
import { lock } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { TrainingBanner } from '../training/TrainingBanner';
import { TrainingEntryDialog, useTrainingOptions } from '../training/TrainingEntryDialog';
import { registerLabelOf } from '../register/register.logic.ts';
import { useEstablishmentProfile, useRegisterStatus, useViewer, type Viewer } from '../services/session-queries.ts';
import { ReauthDialog } from './Reauthentication';
import { SessionBar } from './SessionBar';
import { ShopSwitchDialog, useMyShops } from './ShopSwitchDialog';

/**
 * The signed-in till: until the application frame exists, the session bar over the calm page.
 * While the till is locked in this run it stays behind the lock dialog, inert and without viewer.
 */
export function TillFrame({ choice }: { choice: ScreenChoice }) {
  const { t } = useTranslation();
  const viewer = useViewer();
  const { profile } = useEstablishmentProfile();
  const status = useRegisterStatus();
  const locked = choice.screen === 'frame' && choice.lock;
  const training = storedTraining();
  const options = useTrainingOptions();
  const [entering, setEntering] = useState(false);
  const [switching, setSwitching] = useState(false);
  const myShops = useMyShops();
  const canSwitchShop = !locked && !training && (myShops.data?.length ?? 0) > 1;
  const fullViewer = viewer !== null && 'permissions' in viewer ? (viewer as Viewer) : null;
  const canTrain = !locked && !training && fullViewer !== null && options.data?.available === true;
  const canLock = !locked && viewer !== null && 'pin_switch_available' in viewer && viewer.pin_switch_available;
  // A failed lock leaves the operator signed in, with nothing stored.
  const lockTill = () => lock().catch(() => pushToast({ message: t('operator.lock_failed'), tone: 'error' }));
  return (
    <div className="tv-till-frame" data-screen="frame">
      <SessionBar
        shopName={profile?.commercial_name?.trim() || profile?.name || null}
        registerLabel={registerLabelOf(status)}
        viewer={locked ? null : viewer}
        inert={locked}
        onLock={canLock ? () => void lockTill() : undefined}
        onTraining={canTrain ? () => setEntering(true) : undefined}
        onSwitchShop={canSwitchShop ? () => setSwitching(true) : undefined}
      />
      {training && <TrainingBanner supervisorName={training.supervisorName} />}
      {status.kind === 'unverified' && <Callout tone="warning">{t('register.unverified')}</Callout>}
      <div className="tv-till-frame__body" inert={locked}>
        <EmptyFrame />
      </div>
      {locked && <LockDialog />}
      {switching && <ShopSwitchDialog registerLabel={registerLabelOf(status)} onClose={() => setSwitching(false)} />}
      {choice.screen === 'frame' && choice.reauthDialog && <ReauthDialog />}
      {entering && fullViewer && <TrainingEntryDialog viewer={fullViewer} profile={profile} onClose={() => setEntering(false)} />}
    </div>
  );
}
