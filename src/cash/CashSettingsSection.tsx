import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, SettingRow, Spinner, Switch, VStack } from '../components';
import { formatMoneyWithoutSymbol, MoneyField, parseMoney } from '../money';
import { AutosaveStatus } from '../settings/AutosaveStatus';
import { CustomerSignatureSettings } from '../signatures/CustomerSignatureSettings';
import { useCashSettings, useSaveCashSettings } from './cash.api.ts';
import type { CashSettings } from './cash.types.ts';

type AmountField = 'default_float_cents' | 'cash_variance_reason_threshold_cents';

/** The shop's cash rules: the usual float, the blind count and the variance above which a reason is required. */
export function CashSettingsSection() {
  const { t } = useTranslation();
  const settings = useCashSettings();
  if (settings.isPending) return <Spinner />;
  return (
    <VStack gap="md">
      {settings.isError ? <Callout tone="error">{t('cash_settings.load_failed')}</Callout> : <CashSettingsForm saved={settings.data} />}
      <CustomerSignatureSettings />
    </VStack>
  );
}

function CashSettingsForm({ saved }: { saved: CashSettings }) {
  const { t } = useTranslation();
  const save = useSaveCashSettings();
  const [typed, setTyped] = useState<Record<AmountField, string>>({
    default_float_cents: formatMoneyWithoutSymbol(saved.default_float_cents),
    cash_variance_reason_threshold_cents: formatMoneyWithoutSymbol(saved.cash_variance_reason_threshold_cents),
  });
  const [state, setState] = useState<'idle' | 'saving' | 'saved' | 'error'>('idle');

  const parsed = (field: AmountField) => parseMoney(typed[field]);
  const persist = (change: Partial<CashSettings>) => {
    setState('saving');
    save(change).then(
      () => setState('saved'),
      () => setState('error'),
    );
  };
  const saveAmount = (field: AmountField) => {
    const value = parsed(field);
    if (value.kind === 'amount' && value.cents !== saved[field]) persist({ [field]: value.cents });
  };
  const amountField = (field: AmountField, label: string, hint: string) => (
    <MoneyField
      label={label}
      hint={hint}
      value={typed[field]}
      onChange={(text) => setTyped((all) => ({ ...all, [field]: text }))}
      input={parsed(field)}
      error={parsed(field).kind === 'absent' ? t('cash_settings.amount_invalid') : null}
      onBlur={() => saveAmount(field)}
      onEnter={() => saveAmount(field)}
      testId={`cash-settings-${field}`}
    />
  );

  return (
    <Card testId="cash-settings">
      <VStack gap="md">
        {amountField('default_float_cents', t('cash_settings.default_float_label'), t('cash_settings.default_float_hint'))}
        <SettingRow label={t('cash_settings.blind_count_label')} hint={t('cash_settings.blind_count_hint')}>
          <Switch
            checked={saved.blind_count_enabled}
            onChange={(checked) => persist({ blind_count_enabled: checked })}
            label={t('cash_settings.blind_count_label')}
            testId="cash-settings-blind"
          />
        </SettingRow>
        {amountField('cash_variance_reason_threshold_cents', t('cash_settings.threshold_label'), t('cash_settings.threshold_hint'))}
        <HStack justify="flex-end">
          <AutosaveStatus state={state} />
          {state === 'error' && (
            <Button variant="link" onClick={() => setState('idle')}>
              {t('cash_settings.dismiss')}
            </Button>
          )}
        </HStack>
      </VStack>
    </Card>
  );
}
