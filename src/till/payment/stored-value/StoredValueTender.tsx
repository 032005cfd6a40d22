import { groupStoredValueCode, isStoredValueCodeComplete, normaliseStoredValueCode, type StoredValueKind } from '@tarvo/caisse-core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, Text, TextInput } from '../../../components';
import { formatMoney, MoneyField, parseMoney } from '../../../money';
import type { PaymentLine } from '../payment-lines.ts';
import { lookupStoredValue, type StoredValueLookup } from './stored-value.api.ts';
import { amountRefusal, claimedOnTicket, type AmountRefusal, type InstrumentRefusal, instrumentRefusal, usableCents, type StoredValueRecord } from './stored-value-rules.ts';

/** After the service slows lookups down, the till waits this long before asking again. */
export const LOOKUP_PAUSE_MS = 30_000;

const TITLE_KEYS: Readonly<Record<StoredValueKind, string>> = {
  credit_note: 'caisse.stored_value_pay.title_credit_note',
  gift_card: 'caisse.stored_value_pay.title_gift_card',
};
const REFUSAL_KEYS: Readonly<Record<InstrumentRefusal, string>> = {
  kind_mismatch: 'caisse.stored_value_pay.refused_kind_mismatch',
  inactive: 'caisse.stored_value_pay.refused_inactive',
  cancelled: 'caisse.stored_value_pay.refused_cancelled',
  expired: 'caisse.stored_value_pay.refused_expired',
  exhausted: 'caisse.stored_value_pay.refused_exhausted',
  already_claimed: 'caisse.stored_value_pay.refused_already_claimed',
  gift_on_gift: 'caisse.stored_value_pay.refused_gift_on_gift',
  no_customer: 'caisse.stored_value_pay.refused_no_customer',
  other_customer: 'caisse.stored_value_pay.refused_other_customer',
};
const AMOUNT_KEYS: Readonly<Record<AmountRefusal, string>> = {
  zero: 'caisse.stored_value_pay.amount_not_positive',
  over_balance: 'caisse.stored_value_pay.amount_over_balance',
  over_due: 'caisse.stored_value_pay.amount_over_due',
};
const FAILURE_KEYS = {
  CREDIT_NOTE_LOOKUP_RATE_LIMITED: 'caisse.stored_value_pay.rate_limited',
  STORED_VALUE_LOOKUP_FAILED: 'caisse.stored_value_pay.lookup_failed',
} as const;

// A lookup pause outlives the dialog: reopening it does not let the cashier ask again at once.
let pausedUntil = 0;

type Lookup = { code: string; result: StoredValueLookup | null };

interface StoredValueTenderProps {
  tender: StoredValueKind;
  /** A scanned code, looked up at once. */
  initialCode: string;
  lines: readonly PaymentLine[];
  remainingCents: number;
  customerId: string | null;
  sellsGiftCard: boolean;
  onAdd: (line: PaymentLine) => void;
  onClose: () => void;
}

/**
 * Paying with a credit note or a gift card: the code is looked up once complete, the card is
 * refused for the first reason that applies, and the amount is prefilled with what it can pay.
 */
export function StoredValueTender({ tender, initialCode, lines, remainingCents, customerId, sellsGiftCard, onAdd, onClose }: StoredValueTenderProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState(initialCode);
  const [lookup, setLookup] = useState<Lookup | null>(null);
  const [amountText, setAmountText] = useState<string | null>(null);
  const [paused, setPaused] = useState(() => Date.now() < pausedUntil);
  const latest = useRef('');
  const code = normaliseStoredValueCode(typed);
  const complete = isStoredValueCodeComplete(typed);

  useEffect(() => {
    if (!paused) return;
    const timer = setTimeout(() => setPaused(false), Math.max(0, pausedUntil - Date.now()));
    return () => clearTimeout(timer);
  }, [paused]);

  useEffect(() => {
    if (!complete || paused || lookup?.code === code) return;
    latest.current = code;
    setLookup({ code, result: null });
    setAmountText(null);
    void lookupStoredValue(code).then((result) => {
      if (latest.current !== code) return;
      if (result.kind === 'failed' && result.code === 'CREDIT_NOTE_LOOKUP_RATE_LIMITED') {
        pausedUntil = Date.now() + LOOKUP_PAUSE_MS;
        setPaused(true);
      }
      setLookup({ code, result });
    });
  }, [code, complete, paused, lookup?.code]);

  const current = lookup?.code === code ? lookup.result : null;
  const record: StoredValueRecord | null = current?.kind === 'found' ? current.record : null;
  const refusal = record && instrumentRefusal(record, code, { tender, lines, sellsGiftCard, customerId });
  const usable = record && !refusal ? usableCents(record, code, lines, remainingCents) : 0;
  const shownAmount = amountText ?? (record && !refusal ? formatMoney(usable) : '');
  const amountInput = parseMoney(shownAmount);
  const amountCents = amountInput.kind === 'amount' ? amountInput.cents : 0;
  const amountFault = record && !refusal && amountInput.kind !== 'refused' ? amountRefusal(amountCents, record, code, lines, remainingCents) : null;
  const leftOnCard = record ? Math.max(0, record.balance_cents - claimedOnTicket(lines, code)) : 0;
  const canAdd = record !== null && refusal === null && amountInput.kind !== 'refused' && amountFault === null;

  const add = () => {
    if (!canAdd) return;
    onAdd({ id: crypto.randomUUID(), method: tender, amountCents, instrumentCode: code });
  };

  const status = paused
    ? { tone: 'warning' as const, text: t(FAILURE_KEYS.CREDIT_NOTE_LOOKUP_RATE_LIMITED) }
    : current === null && lookup?.code === code
      ? { tone: 'info' as const, text: t('caisse.stored_value_pay.looking_up') }
      : current?.kind === 'unknown'
        ? { tone: 'warning' as const, text: t('caisse.stored_value_pay.unknown') }
        : current?.kind === 'failed'
          ? { tone: 'warning' as const, text: t(FAILURE_KEYS[current.code]) }
          : refusal
            ? { tone: 'warning' as const, text: t(REFUSAL_KEYS[refusal]) }
            : null;

  return (
    <Dialog
      open
      onClose={onClose}
      title={t(TITLE_KEYS[tender])}
      footer={
        <HStack gap="sm">
          <Button variant="ghost" onClick={onClose} testId="stored-value-cancel">
            {t('caisse.stored_value_pay.cancel')}
          </Button>
          <Button onClick={add} disabled={!canAdd} testId="stored-value-add">
            {t('caisse.stored_value_pay.add')}
          </Button>
        </HStack>
      }
    >
      <Field label={t('caisse.stored_value_pay.code')}>
        <TextInput value={typed} onChange={setTyped} autoFocus autoComplete="off" spellCheck={false} testId="stored-value-code" />
      </Field>
      {status && (
        <Callout tone={status.tone} testId="stored-value-status">
          {status.text}
        </Callout>
      )}
      {record && !refusal && (
        <>
          <div data-testid="stored-value-balance">
            <Text>{t('caisse.stored_value_pay.balance', { code: groupStoredValueCode(code), amount: formatMoney(leftOnCard) })}</Text>
          </div>
          <MoneyField
            label={t('caisse.stored_value_pay.amount')}
            value={shownAmount}
            onChange={setAmountText}
            input={amountInput}
            onEnter={add}
            error={amountFault ? t(AMOUNT_KEYS[amountFault], { amount: formatMoney(amountFault === 'over_due' ? remainingCents : leftOnCard) }) : undefined}
            testId="stored-value-amount"
            aside={
              <Button variant="link" size="sm" onClick={() => setAmountText(formatMoney(usable))} testId="stored-value-use-all">
                {t('caisse.stored_value_pay.use_all', { amount: formatMoney(usable) })}
              </Button>
            }
          />
        </>
      )}
    </Dialog>
  );
}
