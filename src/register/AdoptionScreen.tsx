import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, Spinner, Text, VStack } from '../components';
import { GatePage } from '../auth/GatePage';
import { keyFor } from '../errors/code-table.ts';
import { RegisterInUseError } from '../errors/service-error.ts';
import { registerErrors } from '../errors/shell-tables.ts';
import { subscribeTakenOver, takenOverNote } from '../services/register-takeover.ts';
import { signOut, useSession } from '../services/session.service.ts';
import { adoptRegister, type AdoptionTarget } from './adoption.logic.ts';
import { isClaimCodeComplete } from './claim-code.ts';
import { ClaimCodeInput } from './ClaimCodeInput';
import { fleetQuery } from './fleet.logic.ts';
import { useLastSeenText } from './LastSeenText';

interface InUse {
  target: AdoptionTarget;
  lastSeenAt: string | null;
}

/** Shown while this computer is none of the shop's registers. */
export function AdoptionScreen() {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const note = useSyncExternalStore(subscribeTakenOver, takenOverNote);
  const seenText = useLastSeenText();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [inUse, setInUse] = useState<InUse | null>(null);
  const [code, setCode] = useState('');
  const autoTried = useRef(false);

  const fleet = useQuery(fleetQuery(token));
  const active = fleet.data?.registers.filter((register) => register.status === 'active') ?? [];

  const run = (target: AdoptionTarget, takeover = false) => {
    setBusy(true);
    setError(null);
    setInUse(null);
    adoptRegister(target, takeover).then(
      () => void client.invalidateQueries({ queryKey: ['my-register'] }),
      (failure: unknown) => {
        setBusy(false);
        if (failure instanceof RegisterInUseError) setInUse({ target, lastSeenAt: failure.lastSeenAt });
        else setError(t(keyFor(registerErrors, failure)));
      },
    );
  };

  // A shop without any register gets its first one at once, a single time.
  const autoAdopt = fleet.isSuccess && active.length === 0 && note === null && !autoTried.current;
  useEffect(() => {
    if (!autoAdopt) return;
    autoTried.current = true;
    run({});
  });

  const takenOverText = note && (note.label ? t('register.taken_over', { label: note.label }) : t('register.taken_over_unnamed'));

  return (
    <GatePage screen="register-adoption" title={t('register.adopt_title')} wide={fleet.isSuccess}>
      {takenOverText && (
        <Callout tone="warning" testId="taken-over">
          {takenOverText}
        </Callout>
      )}
      {error && <Callout tone="error">{error}</Callout>}
      {fleet.isPending || autoAdopt || (busy && fleet.isSuccess && active.length === 0) ? (
        <Spinner size="lg" label={t('register.adopting')} showLabel />
      ) : fleet.isSuccess ? (
        <VStack gap="md">
          {active.length > 0 && <Text tone="muted">{t('register.adopt_owner_hint')}</Text>}
          <div className="tv-gate__grid">
            {active.map((register) => (
              <button
                key={register.id}
                type="button"
                className="tv-gate__tile"
                disabled={busy}
                onClick={() => run({ terminal_id: register.id })}
                data-testid="register-card"
              >
                <Text weight="semibold">{register.label}</Text>
                <Text size="caption" tone="muted">
                  {seenText(register.last_seen_at, register.live)}
                </Text>
              </button>
            ))}
          </div>
          <Button variant="outline" disabled={busy} onClick={() => run({})} testId="register-add">
            {active.length === 0 ? t('register.adopt_first') : t('register.adopt_another')}
          </Button>
        </VStack>
      ) : (
        <VStack gap="md">
          <Text tone="muted">{t('register.adopt_code_hint')}</Text>
          <Field label={t('register.code_label')}>
            <ClaimCodeInput code={code} onChange={setCode} onEnter={() => isClaimCodeComplete(code) && !busy && run({ code })} testId="claim-code" />
          </Field>
          <Button size="lg" fullWidth disabled={!isClaimCodeComplete(code) || busy} onClick={() => run({ code })} testId="claim-continue">
            {t('register.continue')}
          </Button>
        </VStack>
      )}
      <Button variant="link" onClick={() => void signOut()} testId="adoption-sign-out">
        {t('register.sign_out')}
      </Button>
      <Dialog
        open={inUse !== null}
        onClose={() => setInUse(null)}
        title={t('register.in_use_title')}
        testId="register-in-use"
        footer={
          <HStack justify="flex-end">
            <Button variant="ghost" onClick={() => setInUse(null)}>
              {t('register.in_use_cancel')}
            </Button>
            <Button tone="warning" onClick={() => inUse && run(inUse.target, true)} testId="register-take-over">
              {t('register.in_use_confirm')}
            </Button>
          </HStack>
        }
      >
        <VStack gap="sm">
          <Text>{t('register.in_use_message', { seen: inUse ? seenText(inUse.lastSeenAt, inUse.lastSeenAt === null) : '' })}</Text>
          <Text tone="muted">{t('register.in_use_details')}</Text>
        </VStack>
      </Dialog>
    </GatePage>
  );
}
