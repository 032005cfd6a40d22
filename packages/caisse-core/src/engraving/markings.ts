import { z } from 'zod';
import { codedDay } from '../schemas/fields.ts';

// The marking numbers of the units a shop sold or took back, as the shop declares them to its
// identification operator: the rows, and what a declaration or a selection export asks for.

export const MARKING_ORIGINS = ['applied', 'transfer', 'preexisting'] as const;
export type MarkingOrigin = (typeof MARKING_ORIGINS)[number];
export type MarkingEvent = 'assignment' | 'release';
export type MarkingReleaseReason = 'restock' | 'correction' | 'trade_in';
export const MARKING_GAPS = ['customer', 'first_name', 'last_name', 'company_name', 'address'] as const;
export type MarkingGap = (typeof MARKING_GAPS)[number];

export interface MarkingRow {
  sale_line_unit_id: string;
  event: MarkingEvent;
  fnuci: string;
  product_name: string;
  variant_label: string | null;
  serial_number: string | null;
  marking_origin: MarkingOrigin | null;
  sold_at?: string;
  assigned_at?: string;
  receipt_number?: string;
  customer_id?: string | null;
  owner_name?: string | null;
  owner_changed?: boolean;
  gaps?: MarkingGap[];
  released_at?: string;
  release_reason?: MarkingReleaseReason;
}

export interface DeclaredMarkingRow extends MarkingRow {
  id: string;
  declared_on: string;
  author_name: string | null;
  note: string | null;
}

export const MARKING_SELECTION_LIMIT = 500;
export const MARKING_NOTE_LIMIT = 500;

const selectionError = { error: 'INVALID_MARKING_SELECTION' };
const declarationError = { error: 'INVALID_MARKING_DECLARATION' };
const unitId = z.string(selectionError).min(1, selectionError).max(100, selectionError);

/** One row of a selection: an assignment names the owner it was shown with, so a changed owner is not declared blind. */
export const markingItemSchema = z.union([
  z.strictObject({ sale_line_unit_id: unitId, event: z.literal('assignment', selectionError), customer_id: unitId.nullable() }, selectionError),
  z.strictObject({ sale_line_unit_id: unitId, event: z.literal('release', selectionError) }, selectionError),
], selectionError);
export type MarkingItem = z.infer<typeof markingItemSchema>;

export const markingItemsSchema = z.array(markingItemSchema, selectionError).min(1, selectionError).max(MARKING_SELECTION_LIMIT, selectionError);
export const markingSelectionBody = z.object({ items: markingItemsSchema }, selectionError);

export const markingDeclarationBody = z.object(
  {
    scope: z.union([markingItemsSchema, z.strictObject({ pending_before: codedDay('INVALID_MARKING_SELECTION') }, selectionError)], selectionError),
    declared_on: codedDay('INVALID_MARKING_DECLARATION'),
    note: z
      .string(declarationError)
      .nullish()
      .transform((text) => (text ?? '').trim() || null)
      .refine((text) => text === null || text.length <= MARKING_NOTE_LIMIT, declarationError),
  },
  declarationError,
);
export type MarkingDeclarationBody = z.infer<typeof markingDeclarationBody>;

/**
 * The latest day a shop anywhere can be living: the UTC date 14 hours ahead, the widest offset a
 * time zone takes. Days after it are in the future wherever the till stands.
 */
export function latestCalendarDay(now: Date): string {
  return new Date(now.getTime() + 14 * 3_600_000).toISOString().slice(0, 10);
}

/** The identity of a row: its unit and its event together. */
export const markingKey = (row: Pick<MarkingRow, 'sale_line_unit_id' | 'event'>) => `${row.event}:${row.sale_line_unit_id}`;

/** What a selection sends of a row. */
export const markingItemOf = (row: MarkingRow): MarkingItem =>
  row.event === 'assignment' ? { sale_line_unit_id: row.sale_line_unit_id, event: 'assignment', customer_id: row.customer_id ?? null } : { sale_line_unit_id: row.sale_line_unit_id, event: 'release' };
