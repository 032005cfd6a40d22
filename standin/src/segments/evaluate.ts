// Which of the shop's active customers a segment's rule picks.

import { validateSegmentDefinition, type SegmentDefinition, type SegmentItem, type UnavailableCondition } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { CUSTOMER_FAMILY } from '../customers/customers.ts';
import { FIELD_SQL, definitionSql } from './sql.ts';
import { findSegment } from './store.ts';

function notEvaluated(items: readonly SegmentItem[], prefix = 'items'): UnavailableCondition[] {
  return items.flatMap((item, index) =>
    item.kind === 'group'
      ? notEvaluated(item.items, `${prefix}.${index}.items`)
      : FIELD_SQL[item.field]
        ? []
        : [{ path: `${prefix}.${index}`, field: item.field, reason: 'unknown' as const }],
  );
}

function checked(raw: unknown): { definition: SegmentDefinition | null; unavailable: UnavailableCondition[] } {
  const result = validateSegmentDefinition(raw);
  return result.definition ? { definition: result.definition, unavailable: notEvaluated(result.definition.items) } : result;
}

/**
 * The conditions of a rule that cannot be counted here: those the language refuses, and those on
 * fields this service does not keep (quotes are not made here, so `open_quote` is one).
 */
export const unavailableConditions = (raw: unknown): UnavailableCondition[] => checked(raw).unavailable;

/** The rule ready to evaluate, or the 409 that lists what cannot be. */
export function evaluableDefinition(raw: unknown): SegmentDefinition {
  const { definition, unavailable } = checked(raw);
  if (unavailable.length > 0) throw new ApiError(409, 'SEGMENT_CONDITION_UNAVAILABLE', undefined, { unavailable });
  return definition!;
}

/** The ids of the shop's active customers the rule picks. */
export function segmentCustomerIds(db: Db, establishmentId: string, definition: SegmentDefinition, now: Date): Set<string> {
  const where = definitionSql(definition, { now });
  const rows = db
    .prepare(
      `SELECT c.id FROM records c WHERE c.family = ? AND c.establishment_id = ?
         AND coalesce(json_extract(c.data, '$.status'), 'active') = 'active' AND ${where.sql}`,
    )
    .all(CUSTOMER_FAMILY, establishmentId, ...(where.params as never[])) as { id: string }[];
  return new Set(rows.map((row) => row.id));
}

/** The members of a saved segment of the shop (404 when it is not the shop's, 409 when it cannot be counted). */
export function savedSegmentMembers(db: Db, establishmentId: string, segmentId: string, now: Date): Set<string> {
  return segmentCustomerIds(db, establishmentId, evaluableDefinition(findSegment(db, establishmentId, segmentId).definition), now);
}
