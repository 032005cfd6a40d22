import { businessDayOf, CHEQUE_REJECTION_REASONS, countryProfileOf, parseMoneyInput, type ChequeRejectionReason, type ListedCheque } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, Select, Text, TextInput, VStack, pushToast } from '../../components';
import { activeCurrency, formatMoney, legalCountryOfShop, MoneyField } from '../../money';
import { DayField } from '../../stock/DayField';
import { chequeRefusalKey } from './cheque-texts.ts';
import { rejectCheque, saveCheque, type ChequeEdits } from './cheques.api.ts';

/** One cheque: its details completed while it is in hand, and its rejection by the bank once deposited. */
export function ChequeDrawer({ cheque, onClose }: { cheque: ListedCheque; onClose: () => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const frozen = cheque.rejected_on ? 'frozen_rejected' : cheque.deposit_id ? 'frozen_deposited' : null;
  const [edits, setEdits] = useState<ChequeEdits>({
    number: cheque.number ?? '', drawee_bank: cheque.drawee_bank ?? '', drawer_name: cheque.drawer_name ?? '', depositable_from: cheque.depositable_from, note: cheque.note ?? '',
  });
  const [reason, setReason] = useState<ChequeRejectionReason | null>(null);
  const [rejectedOn, setRejectedOn] = useState(() => businessDayOf(new Date(), countryProfileOf(legalCountryOfShop()).defaults.timezone));
  const [rejectNote, setRejectNote] = useState('');
  const [feeText, setFeeText] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const fee = parseMoneyInput(feeText, activeCurrency());
  const noteMissing = reason === 'other' && rejectNote.trim() === '';
  const canReject = reason !== null && rejectedOn !== '' && !noteMissing && fee.kind !== 'refused';
  const edit = (field: keyof ChequeEdits) => (value: string) => setEdits((current) => ({ ...current, [field]: value }));

  const run = async (action: () => Promise<unknown>, doneKey: string) => {
    setBusy(true);
    setFailure(null);
    try {
      await action();
      pushToast({ message: t(doneKey), tone: 'positive' });
      await client.invalidateQueries({ queryKey: ['cheques'] });
      onClose();
    } catch (error) {
      setFailure(t(chequeRefusalKey(error)));
      setBusy(false);
    }
  };
  const reject = () =>
    run(() => rejectCheque(cheque.id, { reason: reason!, rejected_on: rejectedOn, ...(rejectNote.trim() ? { note: rejectNote.trim() } : {}), fee_cents: fee.kind === 'amount' ? fee.cents : 0 }), 'cheque.rejected_done');

  return (
    <Drawer
      open
      onClose={onClose}
      dismissible={!busy}
      title={t('cheque.edit_title')}
      subtitle={`${cheque.number ?? '—'} · ${formatMoney(cheque.amount_cents)}`}
      testId="cheque-drawer"
      // The drawer's action stays in view: the rejection once the cheque is at the bank, else the edits.
      footer={
        frozen === 'frozen_deposited' ? (
          <Button tone="negative" disabled={busy || !canReject} onClick={() => void reject()} testId="cheque-reject">
            {t('cheque.reject_confirm')}
          </Button>
        ) : frozen ? undefined : (
          <Button onClick={() => void run(() => saveCheque(cheque.id, edits), 'cheque.saved')} disabled={busy || edits.depositable_from === ''} testId="cheque-save">
            {t('cheque.save')}
          </Button>
        )
      }
    >
      <VStack gap="md">
        {frozen && <Callout tone="info">{t(`cheque.${frozen}`)}</Callout>}
        <Field label={t('cheque.field_number')}>
          <TextInput value={edits.number} onChange={edit('number')} maxLength={34} disabled={frozen !== null} testId="cheque-number" />
        </Field>
        <Field label={t('cheque.field_bank')}>
          <TextInput value={edits.drawee_bank} onChange={edit('drawee_bank')} maxLength={120} disabled={frozen !== null} />
        </Field>
        <Field label={t('cheque.field_drawer')}>
          <TextInput value={edits.drawer_name} onChange={edit('drawer_name')} maxLength={120} disabled={frozen !== null} />
        </Field>
        {frozen === null && (
          <Field label={t('cheque.field_due')}>
            <DayField value={edits.depositable_from} onChange={edit('depositable_from')} />
          </Field>
        )}
        <Field label={t('cheque.field_note')}>
          <TextInput value={edits.note} onChange={edit('note')} maxLength={500} disabled={frozen !== null} />
        </Field>
        {frozen === 'frozen_deposited' && (
          <VStack gap="sm">
            <Text weight="semibold">{t('cheque.reject_title')}</Text>
            <Field label={t('cheque.reject_reason')}>
              <Select value={reason} onChange={setReason} options={CHEQUE_REJECTION_REASONS.map((value) => ({ value, label: t(`cheque.reason_${value}_label`) }))} testId="cheque-reject-reason" />
            </Field>
            <Field label={t('cheque.reject_day')}>
              <DayField value={rejectedOn} onChange={setRejectedOn} />
            </Field>
            <Field label={t('cheque.reject_note')} error={noteMissing ? t('cheque.reject_note_required') : undefined}>
              <TextInput value={rejectNote} onChange={setRejectNote} maxLength={500} testId="cheque-reject-note" />
            </Field>
            <MoneyField label={t('cheque.reject_fee')} value={feeText} onChange={setFeeText} input={fee} testId="cheque-reject-fee" />
          </VStack>
        )}
        {failure && <Callout tone="error">{failure}</Callout>}
      </VStack>
    </Drawer>
  );
}
