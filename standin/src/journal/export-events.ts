import type { RouteContext } from '../http/routes.ts';
import { appendTechnicalEvent } from './technical-events.ts';

/** Logs an export the service hands out: its format, how many rows, and the period when one was asked. */
export function recordExport(context: RouteContext<unknown>, format: string, rows: number): void {
  const { services, session, register, query } = context;
  const from = query.get('from') ?? query.get('from_day');
  const to = query.get('to') ?? query.get('to_day');
  appendTechnicalEvent(services.db, {
    establishmentId: session!.establishmentId,
    occurredAt: services.now().toISOString(),
    eventCode: 'export_generated',
    actorUserId: session!.userId,
    terminalId: register?.id ?? null,
    payload: { format, rows, ...(from && to ? { from, to } : {}) },
  });
}
