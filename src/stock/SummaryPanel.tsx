import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Card, Field, HStack, Spinner, Text, VStack } from '../components';
import { formatMoney, shopTimeZone } from '../money';
import { DayField } from './DayField';
import { monthToDate, periodOf } from './journal.logic.ts';
import { refusalText } from '../errors/refusal-text.ts';
import { useStockSummary } from './stock.api.ts';

/** Totals of a period: what entered and left, and by which reason. */
export function SummaryPanel() {
  const { t } = useTranslation();
  const timeZone = shopTimeZone();
  const [days, setDays] = useState(() => monthToDate(new Date(), timeZone));
  const period = periodOf(days, timeZone);
  const summary = useStockSummary(period);
  const data = summary.data;
  return (
    <VStack gap="md">
      <HStack gap="md" align="flex-end">
        <Field label={t('stock_movements.from')} width="xs">
          <DayField value={days.fromDay} onChange={(fromDay) => setDays((current) => ({ ...current, fromDay }))} testId="summary-from" />
        </Field>
        <Field label={t('stock_movements.to')} width="xs">
          <DayField value={days.toDay} onChange={(toDay) => setDays((current) => ({ ...current, toDay }))} testId="summary-to" />
        </Field>
      </HStack>
      {!period && <Text tone="muted">{t('stock_movements.export_needs_period')}</Text>}
      {summary.isError && <Callout tone="error">{refusalText([], summary.error, t, 'stock_movements.load_failed')}</Callout>}
      {period && !data && !summary.isError && <Spinner />}
      {data && (
        <>
          <HStack gap="md">
            <Card testId="summary-in">
              <Text tone="muted">{t('stock_movements.direction_in')}</Text>
              <Text size="section" weight="semibold">{t('stock_movements.summary_quantity', { count: data.in_quantity })}</Text>
              <Text tone="muted">{formatMoney(data.in_value_cents)}</Text>
            </Card>
            <Card testId="summary-out">
              <Text tone="muted">{t('stock_movements.direction_out')}</Text>
              <Text size="section" weight="semibold">{t('stock_movements.summary_quantity', { count: data.out_quantity })}</Text>
              <Text tone="muted">{formatMoney(data.out_value_cents)}</Text>
            </Card>
          </HStack>
          {data.by_reason.length === 0 ? (
            <Text tone="muted">{t('stock_movements.empty')}</Text>
          ) : (
            <table className="tv-stock__table" data-testid="summary-table">
              <thead>
                <tr>
                  <th>{t('stock_movements.col_reason')}</th>
                  <th>{t('stock_movements.direction')}</th>
                  <th className="tv-stock__number">{t('stock_movements.col_movements')}</th>
                  <th className="tv-stock__number">{t('stock_movements.col_quantity')}</th>
                  <th className="tv-stock__number">{t('stock_movements.col_value')}</th>
                </tr>
              </thead>
              <tbody>
                {data.by_reason.map((row) => (
                  <tr key={`${row.reason}:${row.direction}`}>
                    <td>{t(`stock_exit.reasons.${row.reason}`)}</td>
                    <td>{t(row.direction === 'in' ? 'stock_movements.direction_in' : 'stock_movements.direction_out')}</td>
                    <td className="tv-stock__number">{row.movements}</td>
                    <td className="tv-stock__number">{row.quantity}</td>
                    <td className="tv-stock__number">{formatMoney(row.value_cents)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </>
      )}
    </VStack>
  );
}
