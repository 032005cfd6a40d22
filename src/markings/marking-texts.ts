import type { MarkingGap, MarkingRow } from '@tarvo/caisse-core';

/** The operation badge's text key: the origin of an assignment, the return of a release. */
export function badgeKey(row: MarkingRow): string {
  if (row.event === 'release') return 'markings.badge_release';
  return `markings.origin_${row.marking_origin ?? 'unspecified'}`;
}

export const gapKey = (gap: MarkingGap) => `markings.gap_${gap}`;

/** "Serial" in bold is drawn by the caller; this is the rest of the article's first line. */
export const articleName = (row: MarkingRow) => [row.product_name, row.variant_label].filter(Boolean).join(' - ');

/** The refusal of a declaration's text key. */
export const declarationFailureKey = (error: unknown) =>
  error instanceof Error && error.message.startsWith('MARKING_DECLARATION_IN_FUTURE') ? 'markings.declared_in_future' : 'markings.declare_failed';
