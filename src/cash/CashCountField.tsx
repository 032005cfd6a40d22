import { countTotal, DENOMINATIONS, denominationLabel, MAX_DENOMINATION_COUNT, type MoneyInput } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, NumericInput, Text, VStack } from '../components';
import { activeCurrency, formatMoneyWithoutSymbol, MoneyField } from '../money';
import './cash.css';

interface CashCountFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  /** What the money parser reads in `value`. */
  input: MoneyInput;
  hint?: string;
  testId: string;
  autoFocus?: boolean;
  /** Enter in the typed amount: the dialog's confirmation. */
  onEnter?: () => void;
}

/** An amount of cash, typed or counted note by note; the count's total replaces what was typed. */
export function CashCountField({ label, value, onChange, input, hint, testId, autoFocus, onEnter }: CashCountFieldProps) {
  const { t } = useTranslation();
  const currency = activeCurrency();
  const [counting, setCounting] = useState(false);
  const [counts, setCounts] = useState<Record<number, string>>({});

  const setCount = (denomination: number, text: string) => {
    const next = { ...counts, [denomination]: text };
    setCounts(next);
    const numbers = Object.fromEntries(Object.entries(next).map(([key, typed]) => [key, typed === '' ? null : Number(typed)]));
    onChange(formatMoneyWithoutSymbol(countTotal(numbers, currency)));
  };

  return (
    <VStack gap="sm">
      <MoneyField
        label={label}
        hint={hint}
        value={value}
        onChange={onChange}
        input={input}
        testId={testId}
        autoFocus={autoFocus}
        onEnter={onEnter}
        aside={
          <Button variant="secondary" size="sm" onClick={() => setCounting((shown) => !shown)} testId={`${testId}-by-denomination`}>
            {counting ? t('session.count_hide_grid') : t('session.count_by_denomination')}
          </Button>
        }
      />
      {counting && (
        <div className="tv-cash-grid" data-testid={`${testId}-grid`}>
          {DENOMINATIONS[currency].values.map((denomination) => (
            <label key={denomination} className="tv-cash-grid__cell">
              <Text size="caption">{denominationLabel(denomination, currency)}</Text>
              <NumericInput
                value={counts[denomination] ?? ''}
                onChange={(text) => setCount(denomination, text)}
                decimals={0}
                min={0}
                refuseAbove={MAX_DENOMINATION_COUNT}
                aria-label={denominationLabel(denomination, currency)}
              />
            </label>
          ))}
        </div>
      )}
    </VStack>
  );
}
