import type { NotificationSeverity } from '@tarvo/caisse-core';

const RANK: Record<NotificationSeverity, number> = { info: 0, warning: 1, critical: 2 };

/** The most severe level among the unread items, or null when none is unread. */
export function worstUnreadSeverity(items: readonly { severity: NotificationSeverity; read_at: string | null }[]): NotificationSeverity | null {
  let worst: NotificationSeverity | null = null;
  for (const item of items) if (item.read_at === null && (worst === null || RANK[item.severity] > RANK[worst])) worst = item.severity;
  return worst;
}
