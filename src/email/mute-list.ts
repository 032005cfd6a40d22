import type { EmailDocumentKind, EmailTarget } from './email-targets.ts';

/**
 * Documents whose delivery this till is already telling the user about, so the notification
 * toasts stay quiet about them meanwhile. One list for the whole running application.
 */
function createMuteList(now: () => number = () => Date.now()) {
  const expiries = new Map<string, number>();
  const keyOf = (kind: EmailDocumentKind | string, id: string) => `${kind}:${id}`;
  return {
    mute(target: EmailTarget, ms: number): void {
      expiries.set(keyOf(target.kind, target.id), now() + ms);
    },
    unmute(target: EmailTarget): void {
      expiries.delete(keyOf(target.kind, target.id));
    },
    isMuted(kind: EmailDocumentKind | string, id: string | null | undefined): boolean {
      if (!id) return false;
      const key = keyOf(kind, id);
      const expiry = expiries.get(key);
      if (expiry === undefined) return false;
      if (now() < expiry) return true;
      expiries.delete(key);
      return false;
    },
  };
}

export const emailMuteList = createMuteList();
