// The shop's notifications: every one is raised through `raiseNotification`, and read marks are
// kept per shop.

import { randomUUID } from 'node:crypto';
import type { NotificationKind, NotificationSeverity, RaisedNotification } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';

export interface NotificationItem {
  id: string;
  kind: NotificationKind;
  severity: NotificationSeverity;
  params: Record<string, unknown>;
  created_at: string;
  read_at: string | null;
}

interface NotificationRow {
  id: string;
  kind: NotificationKind;
  severity: NotificationSeverity;
  params: string;
  created_at: string;
  read_at: string | null;
}

const itemOf = (row: NotificationRow): NotificationItem => ({ ...row, params: JSON.parse(row.params) as Record<string, unknown> });

/** Records a notification for the shop; the caller announces it on the realtime stream once committed. */
export function raiseNotification(db: Db, establishmentId: string, notification: RaisedNotification, at: Date): NotificationItem {
  const row: NotificationRow = {
    id: randomUUID(),
    kind: notification.kind,
    severity: notification.severity,
    params: JSON.stringify(notification.params),
    created_at: at.toISOString(),
    read_at: null,
  };
  db.prepare('INSERT INTO notifications (id, establishment_id, kind, severity, params, created_at, read_at) VALUES (?, ?, ?, ?, ?, ?, NULL)').run(
    row.id,
    establishmentId,
    row.kind,
    row.severity,
    row.params,
    row.created_at,
  );
  return itemOf(row);
}

/** The newest notifications of the shop, and how many of all its notifications are unread. */
export function listNotifications(db: Db, establishmentId: string, limit: number): { items: NotificationItem[]; unread: number } {
  const rows = db
    .prepare('SELECT id, kind, severity, params, created_at, read_at FROM notifications WHERE establishment_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?')
    .all(establishmentId, limit) as NotificationRow[];
  const { unread } = db.prepare('SELECT count(*) AS unread FROM notifications WHERE establishment_id = ? AND read_at IS NULL').get(establishmentId) as { unread: number };
  return { items: rows.map(itemOf), unread };
}

/** Marks one notification read (at `at`) or unread (null); false when the shop has no such notification. */
export function markNotification(db: Db, establishmentId: string, id: string, at: Date | null): boolean {
  const change = at
    ? db.prepare('UPDATE notifications SET read_at = COALESCE(read_at, ?) WHERE id = ? AND establishment_id = ?').run(at.toISOString(), id, establishmentId)
    : db.prepare('UPDATE notifications SET read_at = NULL WHERE id = ? AND establishment_id = ?').run(id, establishmentId);
  return change.changes > 0;
}

/** Marks read every unread notification created up to `before`; answers how many it marked. */
export function markNotificationsReadBefore(db: Db, establishmentId: string, before: Date, at: Date): number {
  return db
    .prepare('UPDATE notifications SET read_at = ? WHERE establishment_id = ? AND read_at IS NULL AND created_at <= ?')
    .run(at.toISOString(), establishmentId, before.toISOString()).changes;
}
