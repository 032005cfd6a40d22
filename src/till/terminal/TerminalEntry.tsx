import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, RadioCards, Text } from '../../components';
import { formatMoney, MoneyField, parseMoney } from '../../money';
import type { CardReader } from './card-payments.api.ts';
import { choosable, chooseReader } from './reader-choice.ts';
import { TerminalMessageLine } from './TerminalMessageLine';
import { tillTerminal, useTillTerminal } from './till-terminal.ts';

interface TerminalEntryProps {
  /** What the entry starts with: the split share, else the remaining. */
  prefillCents: number;
  remainingCents: number;
  onClose: () => void;
}

function readerLabel(reader: CardReader, t: (key: string, values?: Record<string, string>) => string): string {
  if (reader.busy) return t('stripe.terminal_reader_busy', { label: reader.label });
  if (reader.status === 'offline') return t('stripe.terminal_reader_offline', { label: reader.label });
  return reader.label;
}

/** The terminal payment: its amount and reader, then the wait on the reader with its one cancel. */
export function TerminalEntry({ prefillCents, remainingCents, onClose }: TerminalEntryProps) {
  const { t } = useTranslation();
  const terminal = useTillTerminal();
  const [text, setText] = useState(formatMoney(prefillCents));
  const [picked, setPicked] = useState<string | null>(null);
  const input = parseMoney(text);
  const amountCents = input.kind === 'amount' ? input.cents : 0;
  const choice = chooseReader(terminal.readers ?? [], terminal.mustChoose);
  const readerId = choice.kind === 'auto' ? choice.readerId : choice.kind === 'choose' ? (picked ?? choice.preselectedId) : null;
  const tooMuch = amountCents > remainingCents;
  const refusal = tooMuch
    ? 'stripe.pay_error_amount_exceeds_remaining'
    : choice.kind === 'none' && terminal.readers !== null
      ? 'stripe.pay_error_no_reader'
      : choice.kind === 'choose' && readerId === null
        ? 'stripe.pay_error_reader_choice'
        : null;
  const canStart = input.kind === 'amount' && amountCents > 0 && refusal === null && choice.kind !== 'none';
  const pending = terminal.pending;

  const start = async () => {
    if (!canStart) return;
    if (choice.kind === 'choose') tillTerminal.choiceMade();
    const outcome = await tillTerminal.start(amountCents, readerId);
    if (outcome === 'orphans') onClose();
  };

  if (pending) {
    return (
      <div className="tv-pay__terminal" data-testid="terminal-waiting">
        <Text weight="semibold">{formatMoney(pending.amountCents)}</Text>
        <Text>{t('stripe.terminal_waiting')}</Text>
        <Text tone="muted">{t('stripe.terminal_waiting_hint')}</Text>
        {pending.stillValidating && (
          <Callout tone="info" testId="terminal-still-validating">
            {t('stripe.terminal_still_validating')}
          </Callout>
        )}
        <Button variant="secondary" tone="negative" onClick={() => void tillTerminal.cancel()} disabled={!pending.paymentIntentId || pending.cancelSent} testId="terminal-cancel">
          {t('stripe.terminal_cancel')}
        </Button>
      </div>
    );
  }

  return (
    <div className="tv-pay__terminal" data-testid="terminal-entry">
      <MoneyField
        label={t('stripe.terminal_amount')}
        value={text}
        onChange={setText}
        input={input}
        onEnter={() => void start()}
        error={tooMuch ? t('stripe.pay_error_amount_exceeds_remaining') : null}
        size="sm"
        testId="terminal-amount"
      />
      {choice.kind === 'choose' && (
        <RadioCards
          label={t('stripe.terminal_reader_choose')}
          options={choice.readers.map((reader) => ({ value: reader.id, label: readerLabel(reader, t), disabled: !choosable(reader), testId: `terminal-reader-${reader.id}` }))}
          value={readerId}
          onChange={setPicked}
        />
      )}
      {refusal && !tooMuch && (
        <span data-testid="terminal-refusal">
          <Text tone="muted">{t(refusal)}</Text>
        </span>
      )}
      <TerminalMessageLine message={terminal.message} />
      <HStack gap="sm">
        <Button onClick={() => void start()} disabled={!canStart} testId="terminal-start">
          {t('stripe.terminal_start')}
        </Button>
        <Button variant="ghost" onClick={onClose} testId="terminal-close">
          {t('stripe.terminal_close')}
        </Button>
      </HStack>
    </div>
  );
}
