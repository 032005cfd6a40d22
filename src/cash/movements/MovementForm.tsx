import { CASH_CATEGORIES, CASH_LABEL_MAX, stockDocumentTypes, type CashCategory, type CashDirection } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, HStack, Select, TextInput, VStack, pushToast } from '../../components';
import { activeCurrency, MoneyField } from '../../money';
import { refusalText } from '../../errors/refusal-text.ts';
import { refreshAfterSessionChange } from '../cash.api.ts';
import { attachCashMovementDocument, recordCashMovement } from './cash-movements.api.ts';
import { keyForSend, readDraft, type SendKey } from './movement-draft.ts';
import { movementRefusalRows } from './movement-texts.ts';

const MISSING_TEXT = { amount: 'cash.amount_required', category: 'cash.category_required', label: 'cash.error_label_required' } as const;

/** Records one movement on the open drawer, then uploads its document; a failed upload keeps the movement. */
export function MovementForm({ direction, onClose }: { direction: CashDirection; onClose: () => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [category, setCategory] = useState<CashCategory | null>(direction === 'bank_deposit' ? 'bank' : null);
  const [amountText, setAmountText] = useState('');
  const [label, setLabel] = useState('');
  const [document, setDocument] = useState<File | null>(null);
  const [tried, setTried] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const sendKey = useRef<SendKey | null>(null);
  const reading = readDraft({ direction, category, amountText, label }, activeCurrency());
  const missing = reading.kind === 'blocked' ? reading.missing : null;

  const save = async () => {
    setTried(true);
    if (reading.kind !== 'ready' || busy) return;
    setBusy(true);
    setFailure(null);
    sendKey.current = keyForSend(sendKey.current, reading.body, () => crypto.randomUUID());
    try {
      const movement = await recordCashMovement({ ...reading.body, idempotency_key: sendKey.current.key });
      sendKey.current = null;
      let attached = true;
      if (document) attached = await attachCashMovementDocument(movement.id, document).then(() => true, () => false);
      pushToast(attached ? { message: t('cash.saved'), tone: 'positive' } : { message: t('cash.document_failed'), tone: 'warning' });
      void refreshAfterSessionChange(client);
      onClose();
    } catch (error) {
      setFailure(refusalText(movementRefusalRows, error, t, 'cash.error_generic'));
      setBusy(false);
    }
  };

  return (
    <Drawer
      open
      onClose={onClose}
      dismissible={!busy}
      title={t(`cash.record_${direction}`)}
      testId="cash-movement-form"
      footer={
        <HStack justify="end" gap="sm">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t('common.close')}
          </Button>
          <Button onClick={() => void save()} disabled={busy || (tried && missing !== null)} testId="cash-movement-save">
            {t('cash.save')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        <Field label={t('cash.category')} error={tried && missing === 'category' ? t(MISSING_TEXT.category) : undefined}>
          <Select
            value={category}
            onChange={setCategory}
            placeholder={t('cash.category_required')}
            options={CASH_CATEGORIES.map((value) => ({ value, label: t(`cash.category_${value}_label`), testId: `cash-category-${value}` }))}
            testId="cash-movement-category"
          />
        </Field>
        <MoneyField
          label={t('cash.amount')}
          value={amountText}
          onChange={setAmountText}
          input={reading.amount}
          error={tried && missing === 'amount' ? t(MISSING_TEXT.amount) : null}
          testId="cash-movement-amount"
        />
        <Field label={t(category === 'other' ? 'cash.label_required' : 'cash.label')} error={tried && missing === 'label' ? t(MISSING_TEXT.label) : undefined}>
          <TextInput value={label} onChange={setLabel} maxLength={CASH_LABEL_MAX} testId="cash-movement-label" />
        </Field>
        <Field label={t('cash.document')} hint={t('cash.document_hint')}>
          <input type="file" accept={stockDocumentTypes.join(',')} disabled={busy} onChange={(event) => setDocument(event.target.files?.[0] ?? null)} data-testid="cash-movement-document" />
        </Field>
        {failure && <Callout tone="error" testId="cash-movement-error">{failure}</Callout>}
      </VStack>
    </Drawer>
  );
}
