import { CORRECTION_REASON_MAX, correctionLanding, MOVABLE_REFUND_METHODS, type MovableRefundMethod } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Select, Text, TextInput, VStack } from '../../components';
import { useSessionLookup } from '../../cash/cash.api.ts';
import { codeMatches, errorMessage } from '../../errors/code-table.ts';
import { refusalText } from '../../errors/refusal-text.ts';
import { formatMoney, formatMoneyWithoutSymbol, MoneyField, parseMoney } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import type { RefundEntryState } from '../drawer/drawer-slots.ts';
import { correctRefundLegs, refreshAfterCorrection, regulariseRefundLegs } from './corrections.api.ts';
import { correctionRefusalRows, RELOADING_CORRECTION_REFUSALS } from './correction-texts.ts';
import { CorrectionTotals, LockedLines } from './CorrectionParts';
import { RegularisationDialog } from './RegularisationDialog';
import { addedLegLine, currentLegsOf, isMovableLeg, judgeLegDraft, refundCorrectionOfferOf, type LegDraftLine, type RefundLegLine } from './refund-legs.ts';
import { useRequestKey } from './use-request-key.ts';
import './corrections.css';

const newId = () => crypto.randomUUID();

/** The refund entry's corrections: the lock of an app refund, or "Corriger"/"Régulariser" and the form they open. */
export function RefundLegCorrections({ refund, entries }: RefundEntryState) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const lookup = useSessionLookup();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  const [open, setOpen] = useState(false);
  const legs = currentLegsOf(refund, entries);
  const offer = refundCorrectionOfferOf(refund, legs, {
    canRefund: permissions.has('can_refund'),
    owner: permissions.isOwner,
    training,
    currentSessionId: lookup.state === 'open' ? lookup.session.id : null,
  });
  if (offer === 'locked') {
    return (
      <Text size="caption" tone="muted">
        {t('journal.refund_correction_app_locked')}
      </Text>
    );
  }
  if (!offer) return null;
  if (open) return <RefundLegForm refund={refund} legs={legs} mode={offer} onDone={() => setOpen(false)} />;
  return (
    <div>
      <Button variant="outline" onClick={() => setOpen(true)} testId={`refund-legs-${offer}`}>
        {t(offer === 'correct' ? 'journal.payment_correction_correct' : 'journal.payment_correction_regularise')}
      </Button>
    </div>
  );
}

interface RefundLegFormProps {
  refund: RefundEntryState['refund'];
  legs: readonly RefundLegLine[];
  mode: 'correct' | 'regularise';
  onDone(): void;
}

function RefundLegForm({ refund, legs, mode, onDone }: RefundLegFormProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const movable = legs.filter(isMovableLeg);
  const fixed = legs.filter((leg) => !isMovableLeg(leg));
  const [lines, setLines] = useState<readonly LegDraftLine[]>(() => movable.map((leg) => ({ id: newId(), method: leg.method, amountText: formatMoneyWithoutSymbol(leg.amount_cents) })));
  const [reason, setReason] = useState('');
  const [reviewing, setReviewing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const running = useRef(false);
  const requestKey = useRequestKey();
  const verdict = judgeLegDraft(lines, movable, parseMoney);
  const legLabel = (method: string) => t(`journal.drawer_leg_${method}`, { card: '', brand: '', defaultValue: method });
  const previous = movable.map(({ method, amount_cents }) => ({ method, amount_cents }));
  const tier = correctionLanding({ open: refund.act_session_status === 'open', daySealed: Boolean(refund.entry_closure) }) === 'regularise_drawer' ? 'regularise_drawer' : 'regularise_neutral';
  const update = (id: string, patch: Partial<LegDraftLine>) => setLines((current) => current.map((line) => (line.id === id ? { ...line, ...patch } : line)));
  const added = addedLegLine(lines, verdict.remainderCents, formatMoneyWithoutSymbol, newId);

  const submit = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailure(null);
    const trimmed = reason.trim();
    const body = { previous, next: [...verdict.next], ...(trimmed ? { reason: trimmed } : {}) };
    try {
      await correctRefundLegs(refund.id, { ...body, idempotency_key: requestKey(body) });
      await refreshAfterCorrection(client);
      onDone();
    } catch (error) {
      setFailure(refusalText(correctionRefusalRows, error, t, 'journal.refund_correction_error'));
      if (RELOADING_CORRECTION_REFUSALS.some((code) => codeMatches(errorMessage(error), code, 'prefix'))) await refreshAfterCorrection(client);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="tv-payment-correction" data-testid="refund-legs-form">
      <Text weight="semibold">{t(mode === 'correct' ? 'journal.payment_correction_title' : 'journal.regularisation_title')}</Text>
      <LockedLines lines={fixed.map((leg) => ({ label: legLabel(leg.method), amountCents: leg.amount_cents }))} testId="refund-legs-locked" />
      <VStack gap="sm">
        {lines.map((line, index) => (
          <div className="tv-payment-correction__line" key={line.id} data-testid="refund-legs-line">
            <Field label={t('journal.payment_correction_method')}>
              <Select
                options={MOVABLE_REFUND_METHODS.map((method) => ({ value: method, label: legLabel(method) }))}
                value={line.method}
                onChange={(method: MovableRefundMethod) => update(line.id, { method })}
                testId={`refund-legs-method-${index}`}
              />
            </Field>
            <MoneyField
              label={t('journal.payment_correction_amount')}
              value={line.amountText}
              onChange={(amountText) => update(line.id, { amountText })}
              input={parseMoney(line.amountText)}
              testId={`refund-legs-amount-${index}`}
            />
            <Button variant="ghost" tone="negative" disabled={lines.length === 1} onClick={() => setLines((current) => current.filter((other) => other.id !== line.id))} testId={`refund-legs-remove-${index}`}>
              {t('journal.payment_correction_remove')}
            </Button>
          </div>
        ))}
        <div>
          <Button variant="outline" disabled={added === null} onClick={() => added && setLines((current) => [...current, added])} testId="refund-legs-add">
            {t('journal.payment_correction_add')}
          </Button>
        </div>
      </VStack>
      <CorrectionTotals totalCents={verdict.totalCents} remainderCents={verdict.remainderCents} remainderTestId="refund-legs-remainder" />
      {verdict.repeated && <Callout tone="warning" testId="refund-legs-repeated">{t('journal.refund_correction_once')}</Callout>}
      {verdict.unreadable && <Callout tone="warning">{t('journal.payment_correction_amounts_unreadable')}</Callout>}
      {!verdict.unreadable && verdict.remainderCents !== 0 && <Callout tone="warning">{t('journal.refund_correction_error_total_changed')}</Callout>}
      {verdict.unchanged && <Callout tone="warning">{t('journal.refund_correction_error_unchanged')}</Callout>}
      {mode === 'correct' && (
        <Field label={t('journal.payment_correction_reason')}>
          <TextInput value={reason} onChange={setReason} maxLength={CORRECTION_REASON_MAX} testId="refund-legs-reason" />
        </Field>
      )}
      {failure && <Callout tone="error" testId="refund-legs-failure">{failure}</Callout>}
      <HStack justify="flex-end" wrap>
        <Button variant="ghost" onClick={onDone} disabled={busy}>
          {t('journal.payment_correction_cancel')}
        </Button>
        <Button disabled={!verdict.ready || busy} onClick={() => (mode === 'correct' ? void submit() : setReviewing(true))} testId="refund-legs-submit">
          {t(mode === 'correct' ? 'journal.payment_correction_submit' : 'journal.payment_correction_regularise')}
        </Button>
      </HStack>
      {reviewing && (
        <RegularisationDialog
          previous={movable.map((leg) => ({ label: legLabel(leg.method), amount_cents: leg.amount_cents }))}
          next={verdict.next.map((leg) => ({ label: legLabel(leg.method), amount_cents: leg.amount_cents }))}
          closureNumber={refund.entry_closure?.closure_number ?? null}
          tier={tier}
          send={(reasonGiven, idempotencyKey) => regulariseRefundLegs(refund.id, { previous, next: [...verdict.next], reason: reasonGiven, expected_tier: tier, idempotency_key: idempotencyKey })}
          onClose={(done) => (done ? onDone() : setReviewing(false))}
        />
      )}
    </div>
  );
}
