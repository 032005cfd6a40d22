import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, VStack } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { establishmentPickErrors } from '../errors/shell-tables.ts';
import { cancelEstablishmentChoice, resolveEstablishment, useSession } from '../services/session.service.ts';
import { GatePage } from './GatePage';

export function EstablishmentPicker() {
  const { t } = useTranslation();
  const { choice } = useSession();
  const [opening, setOpening] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const pick = (id: string) => {
    setOpening(id);
    setError(null);
    resolveEstablishment(id).catch((failure: unknown) => {
      setOpening(null);
      setError(t(keyFor(establishmentPickErrors, failure)));
    });
  };
  return (
    <GatePage screen="establishment-picker" title={t('shop.pick_title')} subtitle={t('shop.pick_subtitle')}>
      {error && <Callout tone="error">{error}</Callout>}
      <VStack gap="sm">
        {choice?.establishments.map((shop) => (
          <Button key={shop.id} variant="outline" size="lg" fullWidth disabled={opening !== null} onClick={() => pick(shop.id)} testId="pick-establishment">
            {opening === shop.id ? t('shop.opening') : shop.name}
          </Button>
        ))}
      </VStack>
      <Button variant="link" onClick={cancelEstablishmentChoice} disabled={opening !== null}>
        {t('shop.pick_cancel')}
      </Button>
    </GatePage>
  );
}
