import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Card, HStack, RadioCards, Spinner, Text, VStack } from '../../components';
import { AutosaveStatus } from '../../settings/AutosaveStatus';
import { RECEIPT_MODES, type ReceiptMode } from './delivery-state.ts';
import { defaultModeOf, useReceiptDeliverySetting, useSaveReceiptDeliverySetting } from './receipt-delivery.api.ts';

/** The shop's receipt mode after each sale, saved as soon as it is picked. */
export function ReceiptDeliveryDefault() {
  const { t } = useTranslation();
  const setting = useReceiptDeliverySetting();
  const save = useSaveReceiptDeliverySetting();
  const [state, setState] = useState<'idle' | 'saving' | 'saved' | 'error'>('idle');
  if (setting.isPending) return <Spinner />;
  if (setting.isError) return <Callout tone="error">{t('receipt_delivery.default_load_failed')}</Callout>;

  const choose = (mode: ReceiptMode) => {
    setState('saving');
    save(mode).then(
      () => setState('saved'),
      () => setState('error'),
    );
  };
  return (
    <Card testId="receipt-delivery-default">
      <VStack gap="md">
        <VStack gap="xs">
          <Text weight="semibold">{t('receipt_delivery.default_title')}</Text>
          <Text size="caption" tone="muted">
            {t('receipt_delivery.documents_note')}
          </Text>
        </VStack>
        <RadioCards
          label={t('receipt_delivery.default_title')}
          columns={2}
          value={defaultModeOf(setting.data)}
          onChange={choose}
          options={RECEIPT_MODES.map((mode) => ({
            value: mode,
            label: t(`receipt_delivery.mode_${mode}`),
            hint: t(`receipt_delivery.hint_${mode}`),
            testId: `receipt-delivery-default-${mode}`,
          }))}
        />
        <HStack justify="flex-end">
          <AutosaveStatus state={state} />
        </HStack>
      </VStack>
    </Card>
  );
}
