import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Text, TextInput } from '../components';
import { useExportDelivery } from '../documents/use-export-delivery';
import { periodBounds } from '../list-view/period.ts';
import { shopTimeZone } from '../money';
import { periodFile } from './markings.api.ts';
import { shopToday } from './shop-today.ts';

/** The file of the markings assigned and released from the first day's 00:00 to the last day's 23:59:59.999. */
export function PeriodTab() {
  const { t } = useTranslation();
  const today = shopToday();
  const [from, setFrom] = useState(`${today.slice(0, 7)}-01`);
  const [to, setTo] = useState(today);
  const delivery = useExportDelivery();
  const valid = /^\d{4}-\d{2}-\d{2}$/.test(from) && /^\d{4}-\d{2}-\d{2}$/.test(to) && from <= to;
  const exportPeriod = () => {
    const bounds = periodBounds({ from, to, preset: 'custom' }, shopTimeZone())!;
    void delivery.deliver(async () => ({ file: await periodFile(bounds.from, bounds.to), name: `marquages-${from}-${to}.csv` }));
  };
  return (
    <>
      <Text tone="muted">{t('markings.period_hint')}</Text>
      <HStack gap="sm" align="flex-end">
        <Field label={t('markings.period_from')} width="sm">
          <TextInput type="date" value={from} max={to} onChange={setFrom} testId="markings-period-from" />
        </Field>
        <Field label={t('markings.period_to')} width="sm">
          <TextInput type="date" value={to} min={from} onChange={setTo} testId="markings-period-to" />
        </Field>
        <Button disabled={!valid || delivery.busy} onClick={exportPeriod} testId="markings-period-export">
          {t('markings.period_export')}
        </Button>
      </HStack>
      {delivery.error !== null && <Callout tone="error">{t('markings.export_failed')}</Callout>}
    </>
  );
}
