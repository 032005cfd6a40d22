import type { StockMovementRecord } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import { Badge, HStack, Text } from '../components';
import type { Field } from '../list-view/columns.ts';
import { formatMoney } from '../money';
import { movementReasonText } from './journal.logic.ts';

/** The journal's columns; the sortable ones are the service's journal orders of the same name. */
export function journalFields(t: TFunction, when: (iso: string) => string): Field<StockMovementRecord>[] {
  const article = (movement: StockMovementRecord) => (movement.variant_label ? `${movement.product_name} - ${movement.variant_label}` : movement.product_name);
  return [
    { id: 'date', label: t('stock_movements.col_date'), type: 'date', value: (movement) => movement.created_at, render: (movement) => when(movement.created_at), required: true, priority: 1, width: 140, sortable: true },
    { id: 'article', label: t('stock_movements.col_article'), type: 'record', value: article, required: true, priority: 1, width: 'flex', sortable: true },
    { id: 'reason', label: t('stock_movements.col_reason'), type: 'text', value: (movement) => movement.reason, render: (movement) => <ReasonCell movement={movement} t={t} />, defaultVisible: true, priority: 1, width: 200 },
    {
      id: 'quantity',
      label: t('stock_movements.col_quantity'),
      type: 'number',
      value: (movement) => movement.quantity_delta,
      render: (movement) => <span className={`tv-stock__delta--${movement.direction}`}>{movement.quantity_delta > 0 ? `+${movement.quantity_delta}` : movement.quantity_delta}</span>,
      required: true,
      priority: 1,
      width: 100,
      sortable: true,
    },
    { id: 'stock_after', label: t('stock_movements.col_stock_after'), type: 'number', value: (movement) => movement.stock_after, defaultVisible: true, priority: 2, width: 110 },
    {
      id: 'value',
      label: t('stock_movements.col_value'),
      type: 'money',
      value: (movement) => movement.value_cents || null,
      render: (movement) => (movement.value_cents ? formatMoney(Math.abs(movement.value_cents)) : ''),
      defaultVisible: true,
      priority: 3,
      width: 120,
      sortable: true,
    },
    {
      id: 'status',
      label: t('stock_movements.col_status'),
      type: 'status',
      value: (movement) => (movement.pending_document || movement.reversed_by_id ? 'flag' : null),
      render: (movement) => (
        <HStack gap="xs">
          {movement.pending_document && <Badge tone="warning" dot>{t('stock_movements.pending_document')}</Badge>}
          {movement.reversed_by_id && <Badge>{t('stock_movement.was_reversed')}</Badge>}
        </HStack>
      ),
      defaultVisible: true,
      priority: 2,
      width: 190,
    },
  ];
}

function ReasonCell({ movement, t }: { movement: StockMovementRecord; t: TFunction }) {
  const { reason, detail } = movementReasonText(movement, t);
  return (
    <>
      {reason}
      {detail && <Text tone="muted" size="caption"> · {detail}</Text>}
    </>
  );
}
