// The shop's saved segments: a name unique in the shop whatever its case, and the rule as stored.

import { randomUUID } from 'node:crypto';
import type { SegmentRecord } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

interface SegmentRow {
  id: string;
  name: string;
  definition: string;
  updated_at: string;
}

const present = (row: SegmentRow): SegmentRecord => ({ id: row.id, name: row.name, definition: JSON.parse(row.definition), updated_at: row.updated_at });

export function listSegments(db: Db, establishmentId: string): SegmentRecord[] {
  const rows = db.prepare('SELECT id, name, definition, updated_at FROM customer_segments WHERE establishment_id = ? ORDER BY name COLLATE NOCASE, id').all(establishmentId) as SegmentRow[];
  return rows.map(present);
}

export function findSegment(db: Db, establishmentId: string, id: string): SegmentRecord {
  const row = db.prepare('SELECT id, name, definition, updated_at FROM customer_segments WHERE establishment_id = ? AND id = ?').get(establishmentId, id) as SegmentRow | undefined;
  if (!row) throw new ApiError(404, 'CUSTOMER_SEGMENT_NOT_FOUND', id);
  return present(row);
}

// Compared in JavaScript: SQLite's NOCASE folds ASCII only, and names carry accents.
function refuseTakenName(db: Db, establishmentId: string, name: string, exceptId: string | null): void {
  const wanted = name.toLocaleLowerCase('fr');
  const taken = listSegments(db, establishmentId).some((segment) => segment.id !== exceptId && segment.name.toLocaleLowerCase('fr') === wanted);
  if (taken) throw new ApiError(409, 'CUSTOMER_SEGMENT_NAME_TAKEN');
}

export function createSegment(db: Db, establishmentId: string, name: string, definition: unknown, at: string): SegmentRecord {
  refuseTakenName(db, establishmentId, name, null);
  const id = randomUUID();
  db.prepare('INSERT INTO customer_segments (id, establishment_id, name, definition, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)').run(
    id, establishmentId, name, JSON.stringify(definition), at, at,
  );
  return findSegment(db, establishmentId, id);
}

export function replaceSegment(db: Db, establishmentId: string, id: string, name: string, definition: unknown, at: string): SegmentRecord {
  findSegment(db, establishmentId, id);
  refuseTakenName(db, establishmentId, name, id);
  db.prepare('UPDATE customer_segments SET name = ?, definition = ?, updated_at = ? WHERE establishment_id = ? AND id = ?').run(name, JSON.stringify(definition), at, establishmentId, id);
  return findSegment(db, establishmentId, id);
}

export function deleteSegment(db: Db, establishmentId: string, id: string): void {
  findSegment(db, establishmentId, id);
  db.prepare('DELETE FROM customer_segments WHERE establishment_id = ? AND id = ?').run(establishmentId, id);
}
