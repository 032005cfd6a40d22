import type { Services } from '../http/routes.ts';

/** A message the real service would e-mail; the stand-in keeps it in memory for the test routes. */
export interface SentMail {
  to: string;
  purpose: 'invitation' | 'password_reset';
  code: string;
  at: string;
}

const outboxes = new WeakMap<Services, SentMail[]>();

export function sendMail(services: Services, mail: Omit<SentMail, 'at'>): void {
  // Kept only where a test may read it: a stand-in for people never holds codes in the clear.
  if (!services.settings.testRoutes) return;
  const box = outboxes.get(services) ?? [];
  box.push({ ...mail, at: services.now().toISOString() });
  outboxes.set(services, box);
}

export function sentMails(services: Services): readonly SentMail[] {
  return outboxes.get(services) ?? [];
}
