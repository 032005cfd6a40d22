import { REGULARISATION_REASON_MIN, CORRECTION_REASON_MAX } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Field, HStack, Text, TextInput, VStack } from '../../components';
import { codeMatches, errorMessage } from '../../errors/code-table.ts';
import { refusalText } from '../../errors/refusal-text.ts';
import { paddedNumber } from '../../closures/closure-list.ts';
import { formatMoney } from '../../money';
import { refreshAfterCorrection } from './corrections.api.ts';
import { correctionRefusalRows, RELOADING_CORRECTION_REFUSALS } from './correction-texts.ts';
import { useRequestKey } from './use-request-key.ts';

/** A payment or a leg as the review lists it. */
export interface ReviewedLine {
  label: string;
  amount_cents: number;
}

interface RegularisationDialogProps {
  previous: readonly ReviewedLine[];
  next: readonly ReviewedLine[];
  /** The closure that counted the operation, which the regularisation refers to. */
  closureNumber: number | null;
  tier: 'regularise_drawer' | 'regularise_neutral';
  /** Posts the regularisation with the reason given, under its idempotency key. */
  send(reason: string, idempotencyKey: string): Promise<unknown>;
  onClose(done: boolean): void;
}

/**
 * Two steps: why (a reason of three characters at least), then what will be written (before and
 * after, the closure referred to, whether the open drawer moves) before it is written for good.
 */
export function RegularisationDialog({ previous, next, closureNumber, tier, send: post, onClose }: RegularisationDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [reason, setReason] = useState('');
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const running = useRef(false);
  const requestKey = useRequestKey();
  const reasonReady = reason.trim().length >= REGULARISATION_REASON_MIN;

  const send = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailure(null);
    const trimmed = reason.trim();
    try {
      await post(trimmed, requestKey({ reason: trimmed }));
      await refreshAfterCorrection(client);
      onClose(true);
    } catch (error) {
      setFailure(refusalText(correctionRefusalRows, error, t, 'journal.regularisation_error_failed'));
      if (RELOADING_CORRECTION_REFUSALS.some((code) => codeMatches(errorMessage(error), code, 'prefix'))) await refreshAfterCorrection(client);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const list = (lines: readonly ReviewedLine[], testId: string) => (
    <div data-testid={testId}>
      {lines.map((line, index) => (
        <HStack key={index} justify="space-between" gap="sm">
          <Text>{line.label}</Text>
          <Text weight="semibold">{formatMoney(line.amount_cents)}</Text>
        </HStack>
      ))}
    </div>
  );

  return (
    <ConfirmDialog
      onClose={() => onClose(false)}
      title={t(confirming ? 'journal.regularisation_confirm_title' : 'journal.regularisation_title')}
      testId="payment-regularisation"
      cancelLabel={t(confirming ? 'journal.regularisation_back' : 'journal.payment_correction_cancel')}
      onCancel={() => (confirming ? setConfirming(false) : onClose(false))}
      confirmLabel={t(confirming ? 'journal.regularisation_submit' : 'journal.regularisation_review')}
      onConfirm={() => (confirming ? void send() : setConfirming(true))}
      confirmDisabled={!reasonReady}
      busy={busy}
      confirmTestId="payment-regularisation-confirm"
    >
      {confirming ? (
        <VStack gap="md">
          <Text>{closureNumber === null ? t('journal.regularisation_confirm_entry') : t('journal.regularisation_confirm_entry_z', { z: paddedNumber(closureNumber) })}</Text>
          <div className="tv-regularisation__lists">
            <VStack gap="xs">
              <Text tone="muted">{t('journal.regularisation_before')}</Text>
              {list(previous, 'payment-regularisation-before')}
            </VStack>
            <VStack gap="xs">
              <Text tone="muted">{t('journal.regularisation_after')}</Text>
              {list(next, 'payment-regularisation-after')}
            </VStack>
          </div>
          <Text>{t(tier === 'regularise_drawer' ? 'journal.regularisation_confirm_drawer' : 'journal.regularisation_confirm_no_drawer')}</Text>
          <Callout tone="warning">{t('journal.regularisation_confirm_final')}</Callout>
        </VStack>
      ) : (
        <VStack gap="md">
          <Text>{t('journal.regularisation_intro')}</Text>
          <Field label={t('journal.regularisation_reason')} hint={t('journal.regularisation_reason_hint')}>
            <TextInput value={reason} onChange={setReason} maxLength={CORRECTION_REASON_MAX} testId="payment-regularisation-reason" />
          </Field>
        </VStack>
      )}
      {failure && (
        <Callout tone="error" testId="payment-regularisation-failure">
          {failure}
        </Callout>
      )}
    </ConfirmDialog>
  );
}
