import { CASH_LABEL_MAX, currentValues, parseMoneyInput, type CashMovementRecord } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Field, Text, TextInput, VStack } from '../../components';
import { codeMatches, errorMessage } from '../../errors/code-table.ts';
import { refusalText } from '../../errors/refusal-text.ts';
import { activeCurrency, formatMoney, formatMoneyWithoutSymbol, MoneyField } from '../../money';
import { refreshAfterSessionChange } from '../cash.api.ts';
import { regulariseCashMovement } from './cash-movements.api.ts';
import { movementRefusalRows, RELOADING_REFUSALS } from './movement-texts.ts';

/**
 * Corrects a closed session's movement: from its current values (the last correction's, if any),
 * a new amount above zero, a label kept when it had one, a change, and a reason; then a review
 * that says the counted drawer stays as it was.
 */
export function RegulariseDialog({ movement, onDone }: { movement: CashMovementRecord; onDone: (saved: boolean) => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const current = currentValues(movement);
  const [amountText, setAmountText] = useState(formatMoneyWithoutSymbol(current.amount_cents));
  const [label, setLabel] = useState(current.label ?? '');
  const [reason, setReason] = useState('');
  const [reviewing, setReviewing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const amount = parseMoneyInput(amountText, activeCurrency());
  const next = { amount_cents: amount.kind === 'amount' ? amount.cents : 0, label: label.trim() || null };
  const labelMissing = current.label !== null && next.label === null;
  const unchanged = next.amount_cents === current.amount_cents && next.label === current.label;
  const reasonShort = reason.trim().length < 3;
  const ready = next.amount_cents > 0 && !labelMissing && !unchanged && !reasonShort;
  const shown = (values: { amount_cents: number; label: string | null }) => `${formatMoney(values.amount_cents)}${values.label ? ` · ${values.label}` : ''}`;

  const send = async () => {
    setBusy(true);
    setFailure(null);
    try {
      await regulariseCashMovement(movement.id, { previous: current, next, reason: reason.trim() });
      await refreshAfterSessionChange(client);
      onDone(true);
    } catch (error) {
      setFailure(refusalText(movementRefusalRows, error, t, 'cash.error_generic'));
      setBusy(false);
      setReviewing(false);
      if (RELOADING_REFUSALS.some((code) => codeMatches(errorMessage(error), code, 'prefix'))) await refreshAfterSessionChange(client);
    }
  };

  return (
    <ConfirmDialog
      onClose={() => onDone(false)}
      title={t('cash.regularise_title')}
      testId="cash-regularise"
      cancelLabel={t('cash.keep')}
      onCancel={() => (reviewing ? setReviewing(false) : onDone(false))}
      confirmLabel={t(reviewing ? 'cash.regularise_confirm' : 'cash.regularise_review')}
      onConfirm={() => (reviewing ? void send() : setReviewing(true))}
      confirmDisabled={!ready}
      busy={busy}
      confirmTestId="cash-regularise-confirm"
    >
      {reviewing ? (
        <VStack gap="sm">
          <Text>{t('cash.regularise_before', { value: shown(current) })}</Text>
          <Text weight="semibold">{t('cash.regularise_after', { value: shown(next) })}</Text>
          <Callout tone="info">{t('cash.regularise_no_drawer')}</Callout>
        </VStack>
      ) : (
        <VStack gap="md">
          <MoneyField label={t('cash.amount')} value={amountText} onChange={setAmountText} input={amount} error={unchanged ? t('cash.regularise_unchanged') : null} testId="cash-regularise-amount" />
          <Field label={t(current.label !== null ? 'cash.label_required' : 'cash.label')} error={labelMissing ? t('cash.error_label_required') : undefined}>
            <TextInput value={label} onChange={setLabel} maxLength={CASH_LABEL_MAX} testId="cash-regularise-label" />
          </Field>
          <Field label={t('cash.regularise_reason')} hint={t('cash.regularise_reason_short')}>
            <TextInput value={reason} onChange={setReason} maxLength={500} testId="cash-regularise-reason" />
          </Field>
        </VStack>
      )}
      {failure && <Callout tone="error">{failure}</Callout>}
    </ConfirmDialog>
  );
}
