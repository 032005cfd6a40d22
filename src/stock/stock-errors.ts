import type { CodeRow } from '../errors/code-table.ts';

/** Refusals of a manual movement; an unlisted one is shown as the service wrote it. */
export const adjustRefusalRows: readonly CodeRow[] = [
  { code: 'ALREADY_TRACKED', key: 'stock_adjust.error_already_tracked' },
  { code: 'UNIT_NOT_TRACKED', key: 'stock_adjust.error_unit_not_tracked' },
  { code: 'TRACKED_ITEM_SOLD_USE_RESTOCK', key: 'stock_adjust.error_unit_sold' },
  { code: 'TRACKED_ITEM_NOT_AVAILABLE', key: 'stock_adjust.error_unit_gone' },
  { code: 'TRACKED_COUNTER_IS_DERIVED', key: 'stock_adjust.error_tracked_units' },
  { code: 'INSUFFICIENT_STOCK', key: 'stock_adjust.error_insufficient' },
  { code: 'STOCK_NOT_COUNTED', key: 'stock_adjust.error_not_counted' },
];

/** Refusals of a reversal: whatever concerns units or an earlier reversal reads as one text. */
export const reverseRefusalRows: readonly CodeRow[] = [
  ...['TRACKED_COUNTER_IS_DERIVED', 'TRACKED_UNITS_NOT_ALL_OUT', 'MOVEMENT_HAS_NO_TRACKED_UNITS', 'MOVEMENT_ALREADY_REVERSED'].map((code) => ({ code, key: 'stock_exit.reverse_tracked_failed' })),
  { code: 'INSUFFICIENT_STOCK', key: 'stock_exit.reverse_insufficient' },
  { code: 'MOVEMENT_NOT_REVERSIBLE', key: 'stock_exit.reverse_not_reversible' },
  { code: 'MOVEMENT_IS_REVERSAL', key: 'stock_exit.reverse_not_reversible' },
];
