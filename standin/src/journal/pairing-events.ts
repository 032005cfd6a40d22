import type { Services, Session } from '../http/routes.ts';
import { appendTechnicalEvent } from './technical-events.ts';

/** Logs a computer taking a register: a new till when no computer ever held it, else a take-over. */
export function recordPairing(services: Services, session: Session, registerId: string): void {
  const created = !services.db.prepare('SELECT 1 FROM register_tokens WHERE register_id = ?').get(registerId);
  const { label } = services.db.prepare('SELECT label FROM registers WHERE id = ?').get(registerId) as { label: string };
  appendTechnicalEvent(services.db, {
    establishmentId: session.registerShopId,
    occurredAt: services.now().toISOString(),
    eventCode: 'terminal_paired',
    actorUserId: session.userId,
    terminalId: registerId,
    payload: { created, label },
  });
}
