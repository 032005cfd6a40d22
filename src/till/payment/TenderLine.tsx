import { parseMoneyInput, quickCashSuggestions, TILL_TENDER_LABEL_KEYS } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, TextInput } from '../../components';
import { activeCurrency, formatMoney } from '../../money';
import { typeAmount, type PaymentLine } from './payment-lines.ts';

interface TenderLineProps {
  line: PaymentLine;
  lines: readonly PaymentLine[];
  dueCents: number;
  locked: boolean;
  targeted: boolean;
  onTarget: () => void;
  onChange: (lines: readonly PaymentLine[]) => void;
}

/** One tender line: its amount (what was handed over, for cash), the cash shortcuts, removal. */
export function TenderLine({ line, lines, dueCents, locked, targeted, onTarget, onChange }: TenderLineProps) {
  const { t } = useTranslation();
  const shown = line.receivedCents ?? line.amountCents;
  const [text, setText] = useState<string | null>(null);
  const [invalid, setInvalid] = useState(false);
  const commit = () => {
    if (text === null) return;
    const parsed = parseMoneyInput(text, activeCurrency());
    if (parsed.kind === 'refused') return setInvalid(true);
    onChange(typeAmount(lines, dueCents, line.id, parsed.kind === 'amount' ? parsed.cents : 0));
    setText(null);
    setInvalid(false);
  };
  const others = lines.filter((other) => other.id !== line.id).reduce((sum, other) => sum + other.amountCents, 0);
  const duePart = Math.max(0, dueCents - others);
  return (
    <li className={targeted ? 'tv-pay__line tv-pay__line--target' : 'tv-pay__line'} data-testid={`payment-line-${line.method}`}>
      <Text>{t(TILL_TENDER_LABEL_KEYS[line.method])}</Text>
      <TextInput
        value={text ?? formatMoney(shown)}
        onChange={setText}
        onEnter={commit}
        onBlur={commit}
        onFocus={onTarget}
        invalid={invalid}
        disabled={locked || line.method === 'terminal'}
        aria-label={t('caisse.payment_line_amount', { method: t(TILL_TENDER_LABEL_KEYS[line.method]) })}
        size="sm"
        testId={`payment-amount-${line.method}`}
      />
      {line.method === 'cash' && !locked && (
        <HStack gap="xs">
          <Button variant="link" size="sm" onClick={() => onChange(typeAmount(lines, dueCents, line.id, duePart))}>
            {t('caisse.payment_exact')}
          </Button>
          {quickCashSuggestions(duePart, activeCurrency()).map((amount) => (
            <Button key={amount} variant="outline" size="sm" onClick={() => onChange(typeAmount(lines, dueCents, line.id, amount))}>
              {formatMoney(amount)}
            </Button>
          ))}
        </HStack>
      )}
      {!locked && (
        <Button variant="ghost" size="sm" onClick={() => onChange(lines.filter((other) => other.id !== line.id))} aria-label={t('caisse.payment_remove_line')}>
          ×
        </Button>
      )}
    </li>
  );
}
