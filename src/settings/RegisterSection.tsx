import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Card, HStack, Spinner, Text, VStack } from '../components';
import { isOwner } from '../permissions/permissions.ts';
import { RegisterConfirmDialog, type Confirmation } from '../register/RegisterConfirmDialog';
import { FleetCard } from '../register/FleetCard';
import { openDrawersQuery } from '../register/fleet.logic.ts';
import { useLastSeenText } from '../register/LastSeenText';
import { OpenDrawersCard } from '../register/OpenDrawersCard';
import { RegisterLabelField } from '../register/RegisterLabelField';
import { forgetThisRegister } from '../register/register-settings.logic.ts';
import { useRegisterStatus } from '../services/session-queries.ts';
import { useFullViewer } from '../permissions/use-permissions.ts';
import { useSession } from '../services/session.service.ts';

/** This computer's register and, for the owner, the shop's whole fleet and its open drawers. */
export function RegisterSection() {
  const { t } = useTranslation();
  const status = useRegisterStatus();
  const owner = isOwner(useFullViewer());
  const { token } = useSession();
  const drawers = useQuery({ ...openDrawersQuery(token), enabled: owner && token !== null });
  const seenText = useLastSeenText();
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const register = status.kind === 'ready' ? status.register : null;

  const askForget = () =>
    setConfirmation({
      title: t('register.forget_confirm_title'),
      message: t('register.forget_confirm_message'),
      confirmLabel: t('register.forget'),
      run: async () => forgetThisRegister(),
    });

  return (
    <VStack gap="md">
      <Card testId="this-register">
        <VStack gap="sm">
          {register ? (
            <>
              <RegisterLabelField register={register} label={t('register.label_field')} testId="register-label" />
              <Text size="caption" tone="muted">
                {t('register.this_register_seen', { seen: seenText(register.last_seen_at, register.live) })}
              </Text>
            </>
          ) : status.kind === 'loading' ? (
            <Spinner />
          ) : (
            <Text tone="muted">{t('register.unverified')}</Text>
          )}
          <HStack justify="space-between" wrap>
            <Text size="caption" tone="muted">
              {t('register.forget_hint')}
            </Text>
            <Button variant="outline" tone="negative" size="sm" onClick={askForget} testId="register-forget">
              {t('register.forget')}
            </Button>
          </HStack>
        </VStack>
      </Card>
      {owner && <FleetCard thisRegisterId={register?.id ?? null} drawers={drawers.data ?? []} />}
      {owner && <OpenDrawersCard drawers={drawers.data ?? []} />}
      <RegisterConfirmDialog confirmation={confirmation} onClose={() => setConfirmation(null)} />
    </VStack>
  );
}
