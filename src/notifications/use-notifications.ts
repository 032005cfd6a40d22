import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast, type ToastTone } from '../components';
import { emailMuteList } from '../email/mute-list.ts';
import { formatMoney } from '../money';
import { longDay } from '../i18n/dates.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { changeEvents } from '../services/use-realtime.ts';
import { notificationMessage, type ValueFormatters } from './notification-kinds.ts';
import { fetchNotifications, markAllRead, markRead, markUnread, type NotificationItem } from './notifications.api.ts';
import { createToastRule } from './toast-rule.ts';

export const NOTIFICATIONS_STALE_MS = 120_000;

export function useNotificationList() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('notifications', token), queryFn: fetchNotifications, staleTime: NOTIFICATIONS_STALE_MS, enabled: token !== null });
}

const CALENDAR_DAY = /^\d{4}-\d{2}-\d{2}$/;

/** A notification's message in the interface's language. */
export function useNotificationText(): (item: NotificationItem) => string {
  const { t, i18n } = useTranslation();
  return useMemo(() => {
    const format: ValueFormatters = {
      money: formatMoney,
      // A calendar day is read at noon, so that no time zone moves it to the day before.
      day: (value) => longDay(CALENDAR_DAY.test(value) ? `${value}T12:00:00` : value, i18n.language),
    };
    return (item) => {
      const { key, values } = notificationMessage(item.kind, item.params, format);
      return t(key, values);
    };
  }, [t, i18n.language]);
}

/** Marks read or unread; a failure says so, and the list is read again either way. */
export function useNotificationActions() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  return useMemo(() => {
    const run = (action: () => Promise<unknown>) =>
      void action()
        .catch(() => pushToast({ message: t('notifications.action_failed'), tone: 'error' }))
        .finally(() => void client.invalidateQueries({ queryKey: queryKey('notifications', token) }));
    return {
      markRead: (item: NotificationItem) => run(() => markRead(item.id)),
      markUnread: (item: NotificationItem) => run(() => markUnread(item.id)),
      /** Up to the newest item shown: one raised meanwhile stays unread. */
      markAllRead: (items: readonly NotificationItem[]) => {
        if (items[0]) run(() => markAllRead(items[0]!.created_at));
      },
    };
  }, [t, client, token]);
}

export const SEVERITY_TONES: Record<NotificationItem['severity'], ToastTone> = { info: 'info', warning: 'warning', critical: 'error' };

/** Pops up the notifications the realtime stream announces, once each. */
export function useNotificationToasts(): void {
  const { data } = useNotificationList();
  // The text follows the language; a language change alone must not replay the list.
  const text = useNotificationText();
  const textOf = useRef(text);
  textOf.current = text;
  const rule = useMemo(() => createToastRule({ now: () => Date.now(), isMuted: (kind, id) => emailMuteList.isMuted(kind, id) }), []);
  useEffect(
    () =>
      changeEvents.subscribe(({ kind }) => {
        if (kind === 'notification.created') rule.eventArrived();
      }),
    [rule],
  );
  useEffect(() => {
    if (!data) return;
    for (const item of rule.listArrived(data.items)) pushToast({ message: textOf.current(item), tone: SEVERITY_TONES[item.severity], testId: 'notification-toast' });
  }, [data, rule]);
}
