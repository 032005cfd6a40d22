import { quickCashSuggestions, TILL_TENDER_LABEL_KEYS } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text } from '../../components';
import { activeCurrency, formatMoney, MoneyField, parseMoney } from '../../money';
import { typeAmount, type PaymentLine } from './payment-lines.ts';

interface TenderLineProps {
  line: PaymentLine;
  lines: readonly PaymentLine[];
  dueCents: number;
  /** What the cashier is typing in the amount, null while the field shows the line's amount. */
  draft: string | null;
  onDraft: (text: string | null) => void;
  locked: boolean;
  targeted: boolean;
  onTarget: () => void;
  onChange: (lines: readonly PaymentLine[]) => void;
}

/**
 * One tender line: its amount (what was handed over, for cash), the cash shortcuts, removal. A
 * typed text the parser refuses stays in the field with its refusal, and the line keeps no other
 * amount in its place: the panel holds the recording until the text is corrected.
 */
export function TenderLine({ line, lines, dueCents, draft, onDraft, locked, targeted, onTarget, onChange }: TenderLineProps) {
  const { t } = useTranslation();
  const shown = line.receivedCents ?? line.amountCents;
  const text = draft ?? formatMoney(shown);
  const input = parseMoney(text);
  const set = (next: readonly PaymentLine[]) => {
    onDraft(null);
    onChange(next);
  };
  const commit = () => {
    if (draft === null || input.kind === 'refused') return;
    set(typeAmount(lines, dueCents, line.id, input.kind === 'amount' ? input.cents : 0));
  };
  const others = lines.filter((other) => other.id !== line.id).reduce((sum, other) => sum + other.amountCents, 0);
  const duePart = Math.max(0, dueCents - others);
  const method = t(TILL_TENDER_LABEL_KEYS[line.method]);
  return (
    <li className={targeted ? 'tv-pay__line tv-pay__line--target' : 'tv-pay__line'} data-testid={`payment-line-${line.method}`}>
      <MoneyField
        label={method}
        value={text}
        onChange={onDraft}
        input={input}
        onEnter={commit}
        onBlur={commit}
        onFocus={onTarget}
        // A terminal's line is what the terminal took; a card's, what its lookup allowed.
        disabled={locked || line.method === 'terminal' || Boolean(line.instrumentCode)}
        aria-label={t('caisse.payment_line_amount', { method })}
        size="sm"
        testId={`payment-amount-${line.method}`}
      />
      {line.method === 'terminal' && line.cardLast4 && <Text tone="muted">{t('stripe.terminal_line', { brand: line.cardBrand ?? '', last4: line.cardLast4 })}</Text>}
      {line.method === 'cash' && !locked && (
        <HStack gap="xs">
          <Button variant="link" size="sm" onClick={() => set(typeAmount(lines, dueCents, line.id, duePart))}>
            {t('caisse.payment_exact')}
          </Button>
          {quickCashSuggestions(duePart, activeCurrency()).map((amount) => (
            <Button key={amount} variant="outline" size="sm" onClick={() => set(typeAmount(lines, dueCents, line.id, amount))}>
              {formatMoney(amount)}
            </Button>
          ))}
        </HStack>
      )}
      {!locked && (
        <Button variant="ghost" size="sm" onClick={() => set(lines.filter((other) => other.id !== line.id))} aria-label={t('caisse.payment_remove_line')}>
          ×
        </Button>
      )}
    </li>
  );
}
