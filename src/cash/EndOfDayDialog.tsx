import { businessDayOf, countryProfileOf } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Dialog, HStack, Text, VStack } from '../components';
import { legalCountryOfShop } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { DailyCloseButton } from '../closures/DailyCloseButton';
import { useClosurePreview } from '../closures/closures.api.ts';
import { useDepositableChequeCount } from './cheques/depositable-count.ts';
import { chequesDeferred, deferCheques, endOfDayView, shownSteps, type EndOfDayInputs, type StepDisplay } from './end-of-day.ts';
import type { SessionLookup } from './session-model.ts';

interface EndOfDayDialogProps {
  lookup: SessionLookup;
  onCloseDrawer: () => void;
  /** Leaves the wizard for the cheques screen, where the deposit is made. */
  onDepositCheques: () => void;
  /** Leaves the wizard for the live X report of the day. */
  onOpenLiveReport: () => void;
  onClose: () => void;
}

const STEP_TONES: Record<StepDisplay, 'success' | 'neutral' | 'brand' | 'warning'> = { done: 'success', skipped: 'warning', current: 'brand', todo: 'neutral' };

/**
 * The end of the day, step by step: count the drawer, deposit the cheques (or defer them for the
 * day), then the daily closure (its step shows to those who may read the journal).
 */
export function EndOfDayDialog({ lookup, onCloseDrawer, onDepositCheques, onOpenLiveReport, onClose }: EndOfDayDialogProps) {
  const { t } = useTranslation();
  const { has } = usePermissions();
  const { token } = useSession();
  const businessDay = businessDayOf(new Date(), countryProfileOf(legalCountryOfShop()).defaults.timezone);
  const shopId = claimsOf(token).establishmentId ?? null;
  const [chequesLater, setChequesLater] = useState(() => chequesDeferred(shopId, businessDay));
  const depositableCheques = useDepositableChequeCount(has('can_manage_cheques'));
  // The closure's step needs the journal's right to be known at all.
  const zPreview = useClosurePreview('daily', has('can_view_journal'));
  const inputs: EndOfDayInputs = {
    sessionOpen: lookup.state === 'open' ? true : lookup.state === 'none' ? false : null,
    depositableCheques,
    chequesLater,
    zEntriesCovered: has('can_view_journal') ? (zPreview.data?.entries_covered ?? null) : undefined,
    daySealed: lookup.state === 'none' || lookup.state === 'open' ? lookup.current.day_sealed : false,
    rights: { close: has('can_close_session'), cheques: has('can_manage_cheques'), z: has('can_close_z') },
  };
  const view = endOfDayView(inputs);
  const steps = shownSteps(inputs);
  // Once the drawer is counted, the cheques come next: deposit them now, or later today.
  const chequesNow = view !== 'close' && steps.some((step) => step.name === 'cheques' && step.display === 'current');

  return (
    <Dialog
      open
      onClose={onClose}
      width={560}
      title={t('end_of_day.title')}
      testId="end-of-day"
      footer={
        <HStack justify="flex-end">
          {has('can_view_journal') && (
            <Button variant="ghost" onClick={onOpenLiveReport} testId="end-of-day-live-report">
              {t('journal.z_live')}
            </Button>
          )}
          {view !== 'done' && view !== 'recap' && (
            <Button variant="ghost" onClick={onClose} testId="end-of-day-later">
              {t('end_of_day.later')}
            </Button>
          )}
          {chequesNow && (
            <Button variant="outline" onClick={() => { deferCheques(shopId, businessDay); setChequesLater(true); }} testId="end-of-day-cheques-later">
              {t('end_of_day.cheques_later')}
            </Button>
          )}
          {chequesNow ? (
            <Button onClick={onDepositCheques} testId="end-of-day-deposit-cheques">
              {t('end_of_day.deposit_cheques')}
            </Button>
          ) : view === 'close' ? (
            <Button onClick={onCloseDrawer} disabled={inputs.sessionOpen === null || !inputs.rights.close} testId="end-of-day-close-drawer">
              {t('end_of_day.close_drawer')}
            </Button>
          ) : view === 'z' && inputs.rights.z && zPreview.data ? (
            <DailyCloseButton preview={zPreview.data} />
          ) : (
            <Button onClick={onClose} testId="end-of-day-finish">
              {t('end_of_day.finish')}
            </Button>
          )}
        </HStack>
      }
    >
      <VStack gap="md">
        <ol className="tv-cash-steps" data-testid="end-of-day-steps">
          {steps.map((step) => (
            <li key={step.name} data-step={step.name} data-state={step.display}>
              <HStack gap="xs">
                <Text weight={step.display === 'current' ? 'semibold' : undefined}>{t(`end_of_day.step_${step.name}`)}</Text>
                <Badge tone={STEP_TONES[step.display]}>{t(`end_of_day.state_${step.display}`)}</Badge>
                {step.reserved && <Badge tone="neutral">{t('end_of_day.reserved')}</Badge>}
              </HStack>
            </li>
          ))}
        </ol>
        <Text>{chequesNow ? t('end_of_day.view_cheques', { count: depositableCheques ?? 0 }) : t(`end_of_day.view_${view}${view === 'close' && lookup.state === 'unknown' ? '_unknown' : ''}`)}</Text>
      </VStack>
    </Dialog>
  );
}
