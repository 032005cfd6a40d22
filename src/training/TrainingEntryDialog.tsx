import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, Select, Spinner, Text, VStack } from '../components';
import { managedReload } from '../services/managed-reload.ts';
import { callService } from '../services/remote-call.ts';
import type { EstablishmentProfile, Viewer } from '../services/session-queries.ts';
import { clearServerCache, useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { enterTraining, entryErrorKey, trainingRefusal, viewerSupervisesAlone, type TrainingOptions } from './training.logic.ts';

const refusalKeys = {
  not_available: 'training.refusal_not_available',
  disabled: 'training.refusal_disabled',
  no_right: 'training.refusal_no_right',
} as const;

export function useTrainingOptions() {
  const { token } = useSession();
  // Asked with the real token only: in training the twin has no say about entering.
  return useQuery({
    queryKey: ['training', 'options', token],
    enabled: token !== null && storedTraining() === null,
    queryFn: () => callService<TrainingOptions>('/training/options'),
  });
}

interface TrainingEntryDialogProps {
  viewer: Viewer;
  profile: EstablishmentProfile | null;
  onClose: () => void;
}

/** Asks for the supervisor (or starts at once when the viewer supervises alone), then enters. */
export function TrainingEntryDialog({ viewer, profile, onClose }: TrainingEntryDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const options = useTrainingOptions();
  const [supervisor, setSupervisor] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const refusal = trainingRefusal(options.data, viewer.permissions.can_sell === true);
  const startedAlone = useRef(false);

  const enter = (supervisorId: string) => {
    const chosen = options.data?.owners.find((owner) => owner.id === supervisorId);
    if (!chosen) return;
    setBusy(true);
    setError(null);
    const completed = client.getQueryData<{ completed?: string[] }>(['onboarding', 'state'])?.completed ?? [];
    enterTraining({ supervisor: chosen, completed, shopLive: profile ? profile.went_live_at !== null : null }).then(
      () => {
        clearServerCache();
        managedReload();
      },
      (failure: unknown) => {
        setBusy(false);
        setError(t(entryErrorKey(failure)));
      },
    );
  };

  const alone = options.data !== undefined && refusal === null && viewerSupervisesAlone(options.data, viewer);
  useEffect(() => {
    if (!alone || startedAlone.current) return;
    startedAlone.current = true;
    enter(viewer.id);
  });

  return (
    <Dialog
      open
      onClose={onClose}
      title={t('training.entry_title')}
      testId="training-entry"
      footer={
        <HStack justify="flex-end">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t('training.entry_cancel')}
          </Button>
          {!alone && (
            <Button tone="training" disabled={refusal !== null || supervisor === null || busy} onClick={() => supervisor && enter(supervisor)} testId="training-start">
              {t('training.entry_start')}
            </Button>
          )}
        </HStack>
      }
    >
      {options.isPending || alone ? (
        <Spinner label={t('legal.loading')} />
      ) : (
        <VStack gap="md">
          <Text>{t('training.entry_intro')}</Text>
          {refusal && <Callout tone="warning">{t(refusalKeys[refusal])}</Callout>}
          {error && <Callout tone="error">{error}</Callout>}
          {refusal === null && (
            <Field label={t('training.entry_supervisor_label')}>
              <Select
                options={(options.data?.owners ?? []).map((owner) => ({ value: owner.id, label: owner.name }))}
                value={supervisor}
                onChange={setSupervisor}
                placeholder={t('training.entry_supervisor_placeholder')}
                testId="training-supervisor"
              />
            </Field>
          )}
        </VStack>
      )}
    </Dialog>
  );
}
