import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Dialog, DialogActions, Text, VStack } from '../components';
import { formatMoney, MoneyField, parseMoney } from '../money';
import { closeSession, refreshAfterSessionChange, useExpectedCash } from './cash.api.ts';
import type { CashSession, CurrentSession } from './cash.types.ts';
import { CashCountField } from './CashCountField';
import { ExpectedTerms } from './ExpectedTerms';
import { longDay } from '../i18n/dates.ts';
import { isStaleRefusal, sessionErrorKey } from './session-errors.ts';
import { closeBlocker, showsSealedResult } from './session-model.ts';
import { SealedResult } from './SealedResult';
import { SessionCardTickets } from './SessionCardTickets';
import { useOrphanCount } from '../till/terminal/use-orphan-count.ts';

interface CloseSessionDialogProps {
  current: CurrentSession;
  session: CashSession;
  /** Held tickets of the session, deleted at closing. */
  heldTicketCount?: number;
  onClose: () => void;
}


/** Counts the drawer (blind or against the expected cash), seals the closing, then qualifies its variance. */
export function CloseSessionDialog({ current, session, heldTicketCount = 0, onClose }: CloseSessionDialogProps) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const [counted, setCounted] = useState('');
  const [cardTyped, setCardTyped] = useState('');
  const [phase, setPhase] = useState<'count' | 'orphans' | 'stale'>('count');
  const orphanCount = useOrphanCount();
  const [orphansConfirmed, setOrphansConfirmed] = useState(false);
  const [closed, setClosed] = useState<CashSession | null>(null);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const inFlight = useRef(false);

  const blind = current.blind_count;
  // Read afresh as the count starts: sales recorded since the till last looked count too.
  const expectedQuery = useExpectedCash(session.id);
  const expected = expectedQuery.data ?? null;
  const countedInput = parseMoney(counted);
  const cardInput = parseMoney(cardTyped);
  const cardCheck = current.card_check_due && !blind && expected !== null;
  const blocker = closeBlocker({ expectedLoading: expectedQuery.isPending, counted: countedInput, card: cardCheck ? cardInput : null, saving });
  const liveVariance = !blind && expected && countedInput.kind === 'amount' ? countedInput.cents - expected.expected_cash_cents : null;
  const cardGap = cardCheck && cardInput.kind === 'amount' ? cardInput.cents - expected.card_expected_cents : null;

  const send = (forced: boolean) => {
    if (inFlight.current || countedInput.kind !== 'amount') return;
    inFlight.current = true;
    setSaving(true);
    setFailure(null);
    closeSession({ counted_cash_cents: countedInput.cents, forced, card_counted_cents: cardCheck && cardInput.kind === 'amount' ? cardInput.cents : null })
      .then(async (sealed) => {
        await refreshAfterSessionChange(client);
        if (showsSealedResult(sealed, blind)) setClosed(sealed);
        else onClose();
      })
      .catch((error: unknown) => {
        if (isStaleRefusal(error)) setPhase('stale');
        else setFailure(t(sessionErrorKey(error)));
      })
      .finally(() => {
        inFlight.current = false;
        setSaving(false);
      });
  };

  const afterOrphans = () => {
    if (current.stale) setPhase('stale');
    else {
      setPhase('count');
      send(false);
    }
  };

  const confirmCount = () => {
    if (blocker !== null) return;
    if (orphanCount > 0 && !orphansConfirmed) setPhase('orphans');
    else afterOrphans();
  };

  if (closed) {
    return <SealedResult closed={closed} thresholdCents={current.variance_reason_threshold_cents ?? 0} onDone={onClose} />;
  }

  if (phase === 'orphans') {
    return (
      <Dialog
        open
        onClose={() => setPhase('count')}
        title={t('session.close_title')}
        testId="close-session-orphans"
        footer={
          <DialogActions
            cancelLabel={t('session.cancel')}
            onCancel={() => setPhase('count')}
            confirmLabel={t('session.close_action')}
            onConfirm={() => {
              setOrphansConfirmed(true);
              afterOrphans();
            }}
            tone="warning"
            confirmTestId="close-session-orphans-confirm"
          />
        }
      >
        <Text>{t('stripe.close_orphans_confirm', { count: orphanCount })}</Text>
      </Dialog>
    );
  }

  if (phase === 'stale') {
    return (
      <Dialog
        open
        onClose={() => setPhase('count')}
        dismissible={!saving}
        title={t('session.stale_confirm_title')}
        testId="close-session-stale"
        footer={
          <DialogActions
            cancelLabel={t('session.cancel')}
            onCancel={() => setPhase('count')}
            confirmLabel={t('session.close_action')}
            onConfirm={() => send(true)}
            busy={saving}
            tone="warning"
            confirmTestId="close-session-stale-confirm"
          />
        }
      >
        <VStack gap="sm">
          <Text>{t('session.stale_confirm_body', { date: longDay(session.opened_at, i18n.language) })}</Text>
          <Text tone="muted">{t('session.stale_confirm_variance')}</Text>
          {failure && <Callout tone="error">{failure}</Callout>}
        </VStack>
      </Dialog>
    );
  }

  return (
    <Dialog
      open
      onClose={onClose}
      dismissible={!saving}
      width={560}
      title={t('session.close_title')}
      subtitle={t('session.close_subtitle', { date: longDay(new Date(), i18n.language) })}
      testId="close-session"
      footer={
        <DialogActions
          cancelLabel={t('session.cancel')}
          onCancel={onClose}
          confirmLabel={t('session.close_action')}
          onConfirm={confirmCount}
          busy={saving}
          confirmDisabled={blocker !== null}
          confirmTestId="close-session-confirm"
        />
      }
    >
      <VStack gap="md">
        {current.stale && <Callout tone="warning">{t('session.stale_warning')}</Callout>}
        {heldTicketCount > 0 && <Callout tone="warning">{t('session.held_tickets_dropped', { count: heldTicketCount })}</Callout>}
        {blind ? <Text tone="muted">{t('session.blind_hint')}</Text> : expected && <ExpectedTerms expected={expected} />}
        <CashCountField
          label={t('session.counted_label')}
          value={counted}
          onChange={setCounted}
          input={countedInput}
          testId="close-session-counted"
          autoFocus
        />
        {liveVariance !== null && liveVariance !== 0 && (
          <span data-testid="close-session-live-variance">
            <Text tone="warning">{t(liveVariance < 0 ? 'session.live_short' : 'session.live_over', { amount: formatMoney(Math.abs(liveVariance)) })}</Text>
          </span>
        )}
        {cardCheck && (
          <VStack gap="xs">
            {/* The terminal's own total is one figure off its slip: nothing to count by notes and coins. */}
            <MoneyField
              label={t('session.card_total_label')}
              hint={t('session.card_total_hint')}
              value={cardTyped}
              onChange={setCardTyped}
              input={cardInput}
              testId="close-session-card"
            />
            {cardGap !== null && cardGap !== 0 && (
              <Text tone="warning">{t(cardGap < 0 ? 'session.card_gap_less' : 'session.card_gap_more', { amount: formatMoney(Math.abs(cardGap)) })}</Text>
            )}
            <SessionCardTickets session={session} />
          </VStack>
        )}
        {failure && <Callout tone="error">{failure}</Callout>}
      </VStack>
    </Dialog>
  );
}
