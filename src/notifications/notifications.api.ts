import { NOTIFICATION_SEVERITIES, type NotificationKind, type NotificationSeverity } from '@tarvo/caisse-core';
import { callService } from '../services/remote-call.ts';
import { isKnownKind, type NotificationParams } from './notification-kinds.ts';

export interface NotificationItem {
  id: string;
  kind: NotificationKind;
  severity: NotificationSeverity;
  params: NotificationParams;
  created_at: string;
  read_at: string | null;
}

export interface NotificationList {
  /** Newest first. */
  items: NotificationItem[];
  /** As the service counts it, items of kinds this till does not know included. */
  unread: number;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function readItem(raw: unknown): NotificationItem | null {
  if (!isRecord(raw)) return null;
  const { id, kind, severity, params, created_at, read_at } = raw;
  if (typeof id !== 'string' || !isKnownKind(kind) || typeof created_at !== 'string') return null;
  if (!(NOTIFICATION_SEVERITIES as readonly unknown[]).includes(severity)) return null;
  return {
    id,
    kind,
    severity: severity as NotificationSeverity,
    params: isRecord(params) ? params : {},
    created_at,
    read_at: typeof read_at === 'string' ? read_at : null,
  };
}

/** The list as the till shows it: items of unknown kinds or shapes left out, the unread count kept. */
export function readNotificationList(raw: unknown): NotificationList {
  const body = isRecord(raw) ? raw : {};
  const items = Array.isArray(body.items) ? body.items.map(readItem).filter((item): item is NotificationItem => item !== null) : [];
  const unread = typeof body.unread === 'number' && Number.isSafeInteger(body.unread) && body.unread >= 0 ? body.unread : 0;
  return { items, unread };
}

export const fetchNotifications = async (): Promise<NotificationList> => readNotificationList(await callService<unknown>('/notifications'));

export const markRead = (id: string) => callService<void>(`/notifications/${encodeURIComponent(id)}/read`, { method: 'POST' });
export const markUnread = (id: string) => callService<void>(`/notifications/${encodeURIComponent(id)}/read`, { method: 'DELETE' });
export const markAllRead = (before: string) => callService<{ marked: number }>('/notifications/read', { method: 'POST', body: { before } });
