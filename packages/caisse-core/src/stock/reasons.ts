// Why stock moved. Every movement of the ledger names one reason; its direction follows from it.

export const stockMovementReasons = [
  'sale', 'sale_reversal', 'purchase_receipt', 'trade_in', 'trade_in_reversal', 'internal_use',
  'refurbishment_resale', 'demo_display', 'gift', 'sample_customer', 'supplier_return', 'damage',
  'damage_theft', 'disaster', 'write_off', 'inventory_adjust', 'manual_correction', 'recovered', 'other',
] as const;
export type StockMovementReason = (typeof stockMovementReasons)[number];

export const movementSources = ['sale', 'refund', 'inventory', 'manual', 'receipt', 'platform', 'repair', 'merge', 'trade_in'] as const;
export type MovementSource = (typeof movementSources)[number];

export const movementDirections = ['in', 'out'] as const;
export type MovementDirection = (typeof movementDirections)[number];

export const journalSortFields = ['date', 'quantity', 'article', 'value'] as const;
export type JournalSortField = (typeof journalSortFields)[number];

const eitherWay: ReadonlySet<StockMovementReason> = new Set(['inventory_adjust', 'manual_correction']);
const entries: ReadonlySet<StockMovementReason> = new Set(['purchase_receipt', 'sale_reversal', 'recovered', 'trade_in']);

export const isStockMovementReason = (value: unknown): value is StockMovementReason =>
  (stockMovementReasons as readonly unknown[]).includes(value);

/** Whether a reason may move stock in a direction: corrections go both ways, the rest one way. */
export function reasonFitsDirection(reason: StockMovementReason, direction: MovementDirection): boolean {
  if (eitherWay.has(reason)) return true;
  return entries.has(reason) ? direction === 'in' : direction === 'out';
}

export const reasonGroups = ['entry', 'correction', 'loss', 'internal', 'commercial', 'supplier', 'other'] as const;
export type ReasonGroup = (typeof reasonGroups)[number];

/** What a reason asks of the person recording it, beyond a quantity. */
export type ReasonRequirement = 'none' | 'beneficiary_and_value' | 'comment';

export interface ManualReason {
  reason: StockMovementReason;
  group: ReasonGroup;
  /** The accounting destination shown beside the reason; null where the comment decides it. */
  account: string | null;
  kind: 'entry' | 'charge' | 'transfer';
  documentExpected: boolean;
  requires: ReasonRequirement;
  /** Name of the hint shown under the reason (`stock_exit.note_<note>`). */
  note: string | null;
}

/** The reasons a person may record by hand, in the order the form shows them. */
export const manualReasonTable: readonly ManualReason[] = [
  { reason: 'purchase_receipt', group: 'entry', account: null, kind: 'entry', documentExpected: false, requires: 'none', note: 'receipt' },
  { reason: 'manual_correction', group: 'correction', account: null, kind: 'entry', documentExpected: false, requires: 'none', note: null },
  { reason: 'damage', group: 'loss', account: '6037', kind: 'charge', documentExpected: true, requires: 'none', note: null },
  { reason: 'damage_theft', group: 'loss', account: '6037', kind: 'charge', documentExpected: true, requires: 'none', note: null },
  { reason: 'disaster', group: 'loss', account: '6037', kind: 'charge', documentExpected: true, requires: 'none', note: 'disaster' },
  { reason: 'write_off', group: 'loss', account: '6037', kind: 'charge', documentExpected: false, requires: 'none', note: null },
  { reason: 'internal_use', group: 'internal', account: '615', kind: 'charge', documentExpected: false, requires: 'none', note: 'internal_use' },
  { reason: 'refurbishment_resale', group: 'internal', account: '37/355', kind: 'transfer', documentExpected: false, requires: 'none', note: 'refurbishment' },
  { reason: 'demo_display', group: 'internal', account: '6233', kind: 'charge', documentExpected: false, requires: 'none', note: 'demo_display' },
  { reason: 'gift', group: 'commercial', account: '6234', kind: 'charge', documentExpected: false, requires: 'beneficiary_and_value', note: null },
  { reason: 'sample_customer', group: 'commercial', account: '6232', kind: 'charge', documentExpected: false, requires: 'beneficiary_and_value', note: 'sample' },
  { reason: 'supplier_return', group: 'supplier', account: 'purchase_reduction', kind: 'transfer', documentExpected: true, requires: 'none', note: null },
  { reason: 'other', group: 'other', account: null, kind: 'charge', documentExpected: false, requires: 'comment', note: null },
];

/** Inventory differences book to the same loss account as damage. */
export const INVENTORY_ADJUST_ACCOUNT = '6037';

const manualByReason = new Map(manualReasonTable.map((row) => [row.reason, row]));

export const manualReasonOf = (reason: string): ManualReason | null => manualByReason.get(reason as StockMovementReason) ?? null;

/** Where a movement of this reason is booked, when the reason itself says it. */
export const accountOfReason = (reason: string): string | null =>
  reason === 'inventory_adjust' ? INVENTORY_ADJUST_ACCOUNT : (manualReasonOf(reason)?.account ?? null);

export const isManualReason = (reason: unknown): reason is StockMovementReason => typeof reason === 'string' && manualByReason.has(reason as StockMovementReason);

/** The manual reasons offered for a direction, in display order. */
export const manualReasonsFor = (direction: MovementDirection): ManualReason[] =>
  manualReasonTable.filter((row) => reasonFitsDirection(row.reason, direction));

/** Reasons whose movement waits for a justifying document until one is attached. */
export const documentExpectedReasons: readonly StockMovementReason[] = manualReasonTable.filter((row) => row.documentExpected).map((row) => row.reason);
