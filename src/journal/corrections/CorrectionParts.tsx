import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { HStack, Text } from '../../components';
import { formatMoney } from '../../money';

/** The lines a correction keeps as they are, listed apart from those it may change. */
export function LockedLines({ lines, hint, testId }: { lines: readonly { label: ReactNode; amountCents: number }[]; hint?: string; testId: string }) {
  const { t } = useTranslation();
  if (lines.length === 0) return null;
  return (
    <div className="tv-payment-correction__locked" data-testid={testId}>
      <Text weight="semibold">{t('journal.payment_correction_locked_title')}</Text>
      {hint && (
        <Text size="caption" tone="muted">
          {hint}
        </Text>
      )}
      {lines.map((line, index) => (
        <HStack key={index} justify="space-between">
          <Text>{line.label}</Text>
          <Text>{formatMoney(line.amountCents)}</Text>
        </HStack>
      ))}
    </div>
  );
}

/** What the lines must add up to, and what is still to split: green once nothing is. */
export function CorrectionTotals({ totalCents, remainderCents, remainderTestId }: { totalCents: number; remainderCents: number; remainderTestId: string }) {
  const { t } = useTranslation();
  const tone = remainderCents === 0 ? 'success' : 'warning';
  return (
    <div className="tv-payment-correction__totals">
      <HStack justify="space-between">
        <Text>{t('journal.payment_correction_total')}</Text>
        <Text weight="semibold">{formatMoney(totalCents)}</Text>
      </HStack>
      <HStack justify="space-between">
        <Text>{t('journal.payment_correction_remainder')}</Text>
        <span data-testid={remainderTestId} data-tone={tone}>
          <Text weight="semibold" tone={tone}>
            {formatMoney(remainderCents)}
          </Text>
        </span>
      </HStack>
    </div>
  );
}
