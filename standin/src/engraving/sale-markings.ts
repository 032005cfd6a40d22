// The marking numbers typed at the sale: each is kept on its sold unit as a marking the shop
// applied, unless another unit of the shop already holds that number.

import type { UnitMarkingBody } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

interface MarkedTicket {
  unit_markings?: readonly UnitMarkingBody[] | undefined;
}

export interface MarkingTaken {
  kind: 'marking_taken';
  tracked_item_id: string;
  fnuci_number: string;
}

/** The ticket's numbers another unit of the shop already holds (the body has them cleaned to upper case). */
function takenMarkings(db: Db, establishmentId: string, ticket: MarkedTicket): MarkingTaken[] {
  const holder = db.prepare('SELECT 1 FROM unit_markings WHERE establishment_id = ? AND upper(fnuci) = ? AND tracked_item_id <> ? LIMIT 1');
  return (ticket.unit_markings ?? [])
    .filter((marking) => holder.get(establishmentId, marking.fnuci_number, marking.tracked_item_id) !== undefined)
    .map((marking) => ({ kind: 'marking_taken', tracked_item_id: marking.tracked_item_id, fnuci_number: marking.fnuci_number }));
}

/** What the precheck tells of the ticket's markings. */
export const markingBlockersOf = (db: Db, establishmentId: string, ticket: MarkedTicket) => ({ unit_blockers: takenMarkings(db, establishmentId, ticket) });

/**
 * Keeps each marking on its unit, once the sale's units are recorded (so each is a unit of the shop
 * the sale sells). A number the unit already held keeps its origin; a new one is applied here.
 */
export function recordSaleMarkings(db: Db, establishmentId: string, ticket: MarkedTicket): void {
  const [taken] = takenMarkings(db, establishmentId, ticket);
  if (taken) throw new ApiError(409, 'TRACKED_ITEM_FNUCI_TAKEN', taken.tracked_item_id);
  const keep = db.prepare(
    `INSERT INTO unit_markings (tracked_item_id, establishment_id, fnuci, marking_origin) VALUES (?, ?, ?, 'applied')
       ON CONFLICT (tracked_item_id) DO UPDATE SET fnuci = excluded.fnuci, marking_origin = 'applied' WHERE unit_markings.fnuci <> excluded.fnuci`,
  );
  for (const marking of ticket.unit_markings ?? []) keep.run(marking.tracked_item_id, establishmentId, marking.fnuci_number);
}
