import { businessDayOf, chequesTakenAfter, countryProfileOf, stockDocumentTypes, type ListedCheque } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Field, Text, TextInput, VStack, pushToast } from '../../components';
import { formatMoney, legalCountryOfShop } from '../../money';
import { DayField } from '../../stock/DayField';
import { chequeRefusalKey } from './cheque-texts.ts';
import { attachDepositSlip, depositCheques } from './cheques.api.ts';

/** A deposit slip of the chosen cheques: the day they went to the bank, a note and the bank's slip. */
export function DepositDialog({ cheques, onClose }: { cheques: readonly ListedCheque[]; onClose: (done: boolean) => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [day, setDay] = useState(() => businessDayOf(new Date(), countryProfileOf(legalCountryOfShop()).defaults.timezone));
  const [note, setNote] = useState('');
  const [slip, setSlip] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const later = day ? chequesTakenAfter(cheques, day) : 0;
  const total = cheques.reduce((sum, cheque) => sum + cheque.amount_cents, 0);

  const confirm = async () => {
    setBusy(true);
    setFailure(null);
    try {
      const deposit = await depositCheques({ cheque_ids: cheques.map((cheque) => cheque.id), deposited_on: day, note: note.trim() || null });
      const attached = slip ? await attachDepositSlip(deposit.id, slip).then(() => true, () => false) : true;
      pushToast(attached ? { message: t('cheque.deposit_done'), tone: 'positive' } : { message: t('cheque.deposit_slip_failed'), tone: 'warning' });
      await client.invalidateQueries({ queryKey: ['cheques'] });
      onClose(true);
    } catch (error) {
      setFailure(t(chequeRefusalKey(error)));
      setBusy(false);
    }
  };

  return (
    <ConfirmDialog
      onClose={() => onClose(false)}
      title={t('cheque.deposit_title')}
      testId="cheque-deposit-dialog"
      cancelLabel={t('cheque.keep')}
      confirmLabel={t('cheque.deposit_confirm')}
      onConfirm={() => void confirm()}
      busy={busy}
      confirmDisabled={!day}
      confirmTestId="cheque-deposit-confirm"
    >
      <VStack gap="md">
        <Text weight="semibold">
          {t('cheque.deposit_selected', { count: cheques.length })} · {formatMoney(total)}
        </Text>
        <Field label={t('cheque.deposit_day')} hint={t('cheque.deposit_day_hint')} error={day ? undefined : t('cheque.error_invalid_deposit_date')}>
          <DayField value={day} onChange={setDay} testId="cheque-deposit-day" />
        </Field>
        {later > 0 && <Callout tone="warning" testId="cheque-deposit-later">{t('cheque.deposit_later_warning', { count: later })}</Callout>}
        <Field label={t('cheque.deposit_note')}>
          <TextInput value={note} onChange={setNote} maxLength={500} testId="cheque-deposit-note" />
        </Field>
        <Field label={t('cheque.deposit_slip')}>
          <input type="file" accept={stockDocumentTypes.join(',')} disabled={busy} onChange={(event) => setSlip(event.target.files?.[0] ?? null)} data-testid="cheque-deposit-slip" />
        </Field>
        {failure && <Callout tone="error">{failure}</Callout>}
      </VStack>
    </ConfirmDialog>
  );
}
