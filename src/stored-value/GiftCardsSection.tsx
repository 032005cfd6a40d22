import { GIFT_CARD_MAX_VALIDITY_MONTHS } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, NumericInput, readNumeric, SettingRow, Spinner, Switch, VStack } from '../components';
import { AutosaveStatus } from '../settings/AutosaveStatus';
import { CardDesignForm } from './CardDesignForm';
import { useGiftCardSettings, useSaveGiftCardSettings, type GiftCardSettings } from './gift-card-settings.api.ts';

/** Whether the shop sells gift cards, and how long a card sold at the till lasts by default. */
export function GiftCardsSection() {
  const { t } = useTranslation();
  const settings = useGiftCardSettings();
  if (settings.isPending) return <Spinner />;
  if (settings.isError) return <Callout tone="error">{t('gift_card_design.load_failed')}</Callout>;
  return (
    <VStack gap="md">
      <GiftCardsForm saved={settings.data} />
      <CardDesignForm />
    </VStack>
  );
}

const monthsFit = (months: number | null): months is number => months !== null && Number.isInteger(months) && months >= 1 && months <= GIFT_CARD_MAX_VALIDITY_MONTHS;

function GiftCardsForm({ saved }: { saved: GiftCardSettings }) {
  const { t } = useTranslation();
  const save = useSaveGiftCardSettings();
  const [months, setMonths] = useState(String(saved.gift_card_validity_months));
  const [state, setState] = useState<'idle' | 'saving' | 'saved' | 'error'>('idle');
  const typedMonths = readNumeric(months);

  const persist = (change: Partial<GiftCardSettings>) => {
    setState('saving');
    save({ ...saved, ...change }).then(
      () => setState('saved'),
      () => setState('error'),
    );
  };
  const saveMonths = () => {
    if (monthsFit(typedMonths) && typedMonths !== saved.gift_card_validity_months) persist({ gift_card_validity_months: typedMonths });
  };

  return (
    <Card testId="gift-card-settings">
      <VStack gap="md">
        <SettingRow label={t('gift_card_design.sells_label')} hint={t('gift_card_design.sells_hint')}>
          <Switch checked={saved.sells_gift_cards} onChange={(checked) => persist({ sells_gift_cards: checked })} label={t('gift_card_design.sells_label')} testId="gift-card-sells" />
        </SettingRow>
        <Field
          label={t('gift_card_design.validity_label')}
          hint={t('gift_card_design.validity_hint', { max: GIFT_CARD_MAX_VALIDITY_MONTHS })}
          error={monthsFit(typedMonths) ? undefined : t('gift_card_design.validity_invalid', { max: GIFT_CARD_MAX_VALIDITY_MONTHS })}
          width="sm"
        >
          <NumericInput value={months} onChange={setMonths} min={1} max={GIFT_CARD_MAX_VALIDITY_MONTHS} steppers onBlur={saveMonths} onEnter={saveMonths} testId="gift-card-validity" />
        </Field>
        <HStack justify="flex-end">
          <AutosaveStatus state={state} />
          {state === 'error' && (
            <Button variant="link" onClick={() => setState('idle')}>
              {t('gift_card_design.dismiss')}
            </Button>
          )}
        </HStack>
      </VStack>
    </Card>
  );
}
