// The technical-event log as the till lists it, a page at a time, and the test-only route that
// breaks a sealed row so that a verification has something to find.

import { technicalEventsPageSchema } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { validate } from '../http/body.ts';
import { requireOwner } from '../routes/terminals.ts';

const isoTime = z.string().datetime({ offset: true });
const periodSchema = z.object({ from: isoTime, to: isoTime });

interface EventRow {
  id: string;
  occurred_at: string;
  event_code: string;
  actor_user_id: string | null;
  actor_first_name: string | null;
  actor_last_name: string | null;
  terminal_label: string | null;
  sale_receipt_number: string | null;
  payload: string;
}

const eventOf = (row: EventRow) => ({
  id: row.id,
  occurred_at: row.occurred_at,
  event_code: row.event_code,
  actor_user_id: row.actor_user_id,
  // A deleted account leaves its id on the row but no name to show.
  actor_name: row.actor_first_name === null ? null : `${row.actor_first_name} ${row.actor_last_name}`.trim(),
  terminal_label: row.terminal_label,
  sale_receipt_number: row.sale_receipt_number,
  payload: JSON.parse(row.payload) as unknown,
});

const tamperSchema = z.object({
  log: z.enum(['journal', 'technical_events']),
  id: z.string().min(1),
  action: z.enum(['alter', 'delete']),
});

/** The row's table, and the triggers that keep it final, which the tampering lifts for its one write. */
const tamperTargets = {
  journal: { table: 'journal_entries', alter: 'UPDATE journal_entries SET amount_total_cents = amount_total_cents + 1 WHERE id = ?' },
  technical_events: { table: 'technical_events', alter: `UPDATE technical_events SET payload = json_set(payload, '$.altered', 1) WHERE id = ?` },
} as const;

function tamper(db: Db, establishmentId: string, request: z.infer<typeof tamperSchema>): void {
  const target = tamperTargets[request.log];
  db.transaction(() => {
    if (!db.prepare(`SELECT 1 FROM ${target.table} WHERE id = ? AND establishment_id = ?`).get(request.id, establishmentId)) {
      throw new ApiError(404, 'ENTRY_NOT_FOUND');
    }
    const triggers = db.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?").all(target.table) as {
      name: string;
      sql: string;
    }[];
    for (const trigger of triggers) db.exec(`DROP TRIGGER ${trigger.name}`);
    db.prepare(request.action === 'alter' ? target.alter : `DELETE FROM ${target.table} WHERE id = ?`).run(request.id);
    for (const trigger of triggers) db.exec(trigger.sql);
  })();
}

export const technicalEventRoutes = [
  route({
    method: 'GET',
    path: '/technical-events',
    access: 'session',
    permission: 'can_export_journal',
    handle({ services, session, query }) {
      const period = periodSchema.safeParse({ from: query.get('from'), to: query.get('to') });
      if (!period.success) throw new ApiError(400, 'INVALID_PERIOD');
      const paging = technicalEventsPageSchema.safeParse({ page: query.get('page') ?? undefined, page_size: query.get('page_size') ?? undefined });
      if (!paging.success) throw new ApiError(400, 'INVALID_PAGE');
      const { page, page_size: size } = paging.data;
      const shop = session!.establishmentId;
      const where = 'e.establishment_id = ? AND e.occurred_at >= ? AND e.occurred_at <= ?';
      const args = [shop, new Date(period.data.from).toISOString(), new Date(period.data.to).toISOString()];
      const { total } = services.db.prepare(`SELECT count(*) AS total FROM technical_events e WHERE ${where}`).get(...args) as { total: number };
      const rows = services.db
        .prepare(
          `SELECT e.id, e.occurred_at, e.event_code, e.actor_user_id, u.first_name AS actor_first_name, u.last_name AS actor_last_name,
             r.label AS terminal_label, s.receipt_number AS sale_receipt_number, e.payload
           FROM technical_events e
           LEFT JOIN users u ON u.id = e.actor_user_id
           LEFT JOIN registers r ON r.id = e.terminal_id
           LEFT JOIN sales s ON s.id = e.sale_id
           WHERE ${where}
           ORDER BY e.occurred_at DESC, e.sequence_number DESC
           LIMIT ? OFFSET ?`,
        )
        .all(...args, size, (page - 1) * size) as EventRow[];
      return { body: { events: rows.map(eventOf), total } };
    },
  }),
  route({
    method: 'POST',
    path: '/testing/tamper',
    access: 'session',
    whileShopInactive: true,
    handle({ services, session, body }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      requireOwner(session!);
      tamper(services.db, session!.establishmentId, validate(tamperSchema, body));
      return { status: 204 };
    },
  }),
];
