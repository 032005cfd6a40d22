import { countryProfileOf, CORRECTION_REASON_MAX, type NewPaymentLine } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Select, Text, TextInput, VStack } from '../../components';
import { refusalText } from '../../errors/refusal-text.ts';
import { codeMatches, errorMessage } from '../../errors/code-table.ts';
import { formatMoney, formatMoneyWithoutSymbol, MoneyField, parseMoney } from '../../money';
import { usePaymentTenders } from '../../services/payment-tenders.service.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { correctSalePayments, refreshAfterCorrection, regulariseSalePayments } from './corrections.api.ts';
import { inPlaceCorrectionRefusalRows, RELOADING_CORRECTION_REFUSALS } from './correction-texts.ts';
import { usePaymentLabel } from './payment-label.ts';
import { addedLine, isLockedPayment, judgeDraft, landingOf, linesOf, methodChoicesOf, startingLines, withoutLine, type CorrectableSale, type DraftLine } from './payment-correction-form.ts';
import { CorrectionTotals, LockedLines } from './CorrectionParts';
import { RegularisationDialog } from './RegularisationDialog';
import { useRequestKey } from './use-request-key.ts';
import './corrections.css';

interface PaymentCorrectionFormProps {
  sale: CorrectableSale;
  /** In place ("Corriger") or, once sealed or closed, a regularisation by the owner. */
  mode: 'correct' | 'regularise';
  /** Closed: `corrected` after a recorded correction, and whether the invoice is to be issued again. */
  onDone(result: { corrected: boolean; reissueInvoice: boolean }): void;
}

const newId = () => crypto.randomUUID();

/**
 * The sale's payments to spread again over other methods, the total unchanged: the locked lines
 * apart, each editable line a method and an amount, what is left to spread, and the warnings.
 */
export function PaymentCorrectionForm({ sale, mode, onDone }: PaymentCorrectionFormProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const label = usePaymentLabel();
  const tenders = usePaymentTenders();
  const { profile } = useEstablishmentProfile();
  const [lines, setLines] = useState<readonly DraftLine[]>(() => startingLines(sale.payments, formatMoneyWithoutSymbol, newId));
  const [reason, setReason] = useState('');
  const [reviewing, setReviewing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const running = useRef(false);
  const requestKey = useRequestKey();

  const choices = useMemo(() => methodChoicesOf(sale.payments, tenders.data?.tenders ?? []), [sale.payments, tenders.data]);
  const verdict = judgeDraft(lines, {
    payments: sale.payments,
    choices,
    parse: parseMoney,
    keyedRefundedCents: sale.keyed_card_refund?.refunded_cents ?? 0,
    cashLimitCents: countryProfileOf(profile?.legal_country_code).cashLimit?.amountCents ?? null,
  });
  const locked = sale.payments.filter(isLockedPayment);
  const update = (id: string, patch: Partial<DraftLine>) => setLines((current) => current.map((line) => (line.id === id ? { ...line, ...patch } : line)));

  const submit = async (reissueInvoice: boolean) => {
    // A second press while the first is on its way is the same correction: it is not sent twice.
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailure(null);
    const trimmed = reason.trim();
    const body = { payments: verdict.payments as NewPaymentLine[], ...(trimmed ? { reason: trimmed } : {}) };
    try {
      await correctSalePayments(sale.id, { ...body, idempotency_key: requestKey(body) });
      await refreshAfterCorrection(client);
      onDone({ corrected: true, reissueInvoice });
    } catch (error) {
      setFailure(refusalText(inPlaceCorrectionRefusalRows, error, t, 'journal.payment_correction_error'));
      if (RELOADING_CORRECTION_REFUSALS.some((code) => codeMatches(errorMessage(error), code, 'prefix'))) await refreshAfterCorrection(client);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const tier = landingOf(sale) === 'regularise_drawer' ? 'regularise_drawer' : 'regularise_neutral';
  return (
    <div className="tv-payment-correction" data-testid="payment-correction-form">
      <Text size="section" weight="semibold">
        {t(mode === 'correct' ? 'journal.payment_correction_title' : 'journal.regularisation_title')}
      </Text>
      <LockedLines
        lines={locked.map((payment) => ({ label: label(payment.method, payment.payment_scheme), amountCents: payment.amount_cents }))}
        hint={t('journal.payment_correction_locked_hint')}
        testId="payment-correction-locked"
      />
      <VStack gap="sm">
        {lines.map((line, index) => (
          <div className="tv-payment-correction__line" key={line.id} data-testid="payment-correction-line">
            <Field label={t('journal.payment_correction_method')}>
              <Select
                options={choices.map((choice) => ({ value: choice.key, label: label(choice.method, choice.payment_scheme) }))}
                value={line.choice}
                onChange={(choice) => update(line.id, { choice })}
                testId={`payment-correction-method-${index}`}
              />
            </Field>
            <MoneyField
              label={t('journal.payment_correction_amount')}
              value={line.amountText}
              onChange={(amountText) => update(line.id, { amountText })}
              input={parseMoney(line.amountText)}
              testId={`payment-correction-amount-${index}`}
            />
            <Button
              variant="ghost"
              tone="negative"
              disabled={lines.length === 1}
              onClick={() => setLines((current) => withoutLine(current, line.id))}
              testId={`payment-correction-remove-${index}`}
            >
              {t('journal.payment_correction_remove')}
            </Button>
          </div>
        ))}
        <div>
          <Button variant="outline" onClick={() => setLines((current) => [...current, addedLine(verdict.remainderCents, formatMoneyWithoutSymbol, newId)])} testId="payment-correction-add">
            {t('journal.payment_correction_add')}
          </Button>
        </div>
      </VStack>
      <CorrectionTotals totalCents={verdict.totalCents} remainderCents={verdict.remainderCents} remainderTestId="payment-correction-remainder" />
      <CorrectionWarnings verdict={verdict} />
      {mode === 'correct' && (
        <Field label={t('journal.payment_correction_reason')}>
          <TextInput value={reason} onChange={setReason} maxLength={CORRECTION_REASON_MAX} testId="payment-correction-reason" />
        </Field>
      )}
      {failure && (
        <Callout tone="error" testId="payment-correction-failure">
          {failure}
        </Callout>
      )}
      <HStack justify="flex-end" wrap>
        <Button variant="ghost" onClick={() => onDone({ corrected: false, reissueInvoice: false })} disabled={busy}>
          {t('journal.payment_correction_cancel')}
        </Button>
        {mode === 'correct' ? (
          <>
            {sale.invoice && (
              <Button variant="outline" disabled={!verdict.ready || busy} onClick={() => void submit(true)} testId="payment-correction-submit-invoice">
                {t('journal.payment_correction_submit_invoice')}
              </Button>
            )}
            <Button disabled={!verdict.ready || busy} onClick={() => void submit(false)} testId="payment-correction-submit">
              {t('journal.payment_correction_submit')}
            </Button>
          </>
        ) : (
          <Button disabled={!verdict.ready} onClick={() => setReviewing(true)} testId="payment-correction-regularise">
            {t('journal.payment_correction_regularise')}
          </Button>
        )}
      </HStack>
      {reviewing && (
        <RegularisationDialog
          previous={sale.payments.map((payment) => ({ label: label(payment.method, payment.payment_scheme), amount_cents: payment.amount_cents }))}
          next={verdict.payments.map((payment) => ({ label: label(payment.method, payment.payment_scheme), amount_cents: payment.amount_cents }))}
          closureNumber={sale.sale_closure?.closure_number ?? null}
          tier={tier}
          send={(reasonGiven, idempotencyKey) =>
            regulariseSalePayments(sale.id, { previous: linesOf(sale.payments), next: [...verdict.payments], reason: reasonGiven, expected_tier: tier, idempotency_key: idempotencyKey })
          }
          onClose={(done) => (done ? onDone({ corrected: true, reissueInvoice: false }) : setReviewing(false))}
        />
      )}
    </div>
  );
}

function CorrectionWarnings({ verdict }: { verdict: ReturnType<typeof judgeDraft> }) {
  const { t } = useTranslation();
  const cashLimit = verdict.aboveCashLimit;
  // Before every amount reads, the rule has nothing to say; the total shows what is missing.
  const rule = verdict.unreadable ? null : verdict.rule;
  return (
    <>
      {verdict.unreadable && <Callout tone="warning">{t('journal.payment_correction_amounts_unreadable')}</Callout>}
      {rule && (
        <Callout tone="warning" testId="payment-correction-rule">
          {t(`journal.payment_correction_error_${rule.replace('PAYMENT_CORRECTION_', '').toLowerCase()}`)}
        </Callout>
      )}
      {verdict.belowKeyedRefund && (
        <Callout tone="warning" testId="payment-correction-keyed-floor">
          {t('journal.payment_correction_keyed_floor', { amount: formatMoney(verdict.keyedRefundedCents) })}
        </Callout>
      )}
      {cashLimit && (
        <Callout tone="warning" testId="payment-correction-cash-limit">
          <Text weight="semibold">{t('caisse.cash_limit_title')}</Text>{' '}
          <Text>{t('caisse.cash_limit_body', { limit: formatMoney(verdict.cashLimitCents!), cash: formatMoney(verdict.cashCents) })}</Text>
        </Callout>
      )}
    </>
  );
}
