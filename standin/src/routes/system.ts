import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

const crashReport = z.object({
  kind: z.enum(['error', 'unhandled_rejection'], { message: 'INVALID_KIND' }),
  message: z.string({ message: 'MESSAGE_REQUIRED' }).max(4000, 'MESSAGE_TOO_LONG'),
  stack: z.string().max(20_000, 'STACK_TOO_LONG').nullable(),
  app_version: z.string().max(100, 'INVALID_APP_VERSION'),
  platform: z.string().max(40, 'INVALID_PLATFORM'),
  register_label: z.string().max(200, 'INVALID_REGISTER_LABEL').nullable(),
  occurred_at: z.string().max(40, 'INVALID_OCCURRED_AT'),
  entries: z.array(z.string().max(1000, 'ENTRY_TOO_LONG')).max(300, 'TOO_MANY_ENTRIES'),
});

/** Reachability, and the crash reports tills send. */
export const systemRoutes = [
  route({ method: 'GET', path: '/health', access: 'public', handle: () => ({ body: { ok: true } }) }),
  route({
    method: 'POST',
    path: '/diagnostics',
    access: 'session',
    whileShopInactive: true,
    body: crashReport,
    handle({ services, session, body }) {
      services.db
        .prepare('INSERT INTO diagnostics_reports (establishment_id, user_id, received_at, report) VALUES (?, ?, ?, ?)')
        .run(session!.establishmentId, session!.userId, services.now().toISOString(), JSON.stringify(body));
      return { status: 204 };
    },
  }),
  route({
    method: 'GET',
    path: '/diagnostics',
    access: 'session',
    handle({ services, session }) {
      if (session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      const rows = services.db
        .prepare('SELECT id, received_at, report FROM diagnostics_reports WHERE establishment_id = ? ORDER BY id')
        .all(session!.establishmentId) as { id: number; received_at: string; report: string }[];
      return { body: { reports: rows.map((row) => ({ id: row.id, received_at: row.received_at, ...JSON.parse(row.report) })) } };
    },
  }),
];
