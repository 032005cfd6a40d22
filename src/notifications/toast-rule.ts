import type { NotificationItem } from './notifications.api.ts';

/** How long after a `notification.created` event a list's new items still pop up. */
export const TOAST_WINDOW_MS = 15_000;

export interface ToastRuleDependencies {
  now(): number;
  /** A document whose e-mail delivery the screen is already following. */
  isMuted(kind: string, id: string | null): boolean;
}

const documentOf = (item: NotificationItem) => ({
  kind: typeof item.params.document_kind === 'string' ? item.params.document_kind : '',
  id: typeof item.params.document_id === 'string' ? item.params.document_id : null,
});

/**
 * Which notifications pop up. The first list after start only records what exists; a later list's
 * unseen items pop up only when a `notification.created` event came at most 15 s before it, so a
 * list refetched for another reason never replays old news. A failed e-mail of a document whose
 * delivery is followed on screen stays quiet.
 */
export function createToastRule({ now, isMuted }: ToastRuleDependencies) {
  let seen: Set<string> | null = null;
  let eventAt: number | null = null;
  return {
    eventArrived(): void {
      eventAt = now();
    },
    /** The items of a newly arrived list to toast, in the list's order. */
    listArrived(items: readonly NotificationItem[]): NotificationItem[] {
      if (seen === null) {
        seen = new Set(items.map((item) => item.id));
        return [];
      }
      const known = seen;
      const fresh = items.filter((item) => !known.has(item.id));
      for (const item of fresh) known.add(item.id);
      if (fresh.length === 0 || eventAt === null || now() - eventAt > TOAST_WINDOW_MS) return [];
      eventAt = null;
      return fresh.filter((item) => item.kind !== 'email_delivery_failed' || !isMuted(documentOf(item).kind, documentOf(item).id));
    },
  };
}
