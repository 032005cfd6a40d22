import { useEffect, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { Circle, CircleDot } from 'lucide-react';
import { Button, HStack, Icon, Spinner, Text } from '../components';
import { useNavigation } from '../shell/navigation-state';
import { notificationIcon, notificationTarget } from './notification-kinds.ts';
import type { NotificationItem } from './notifications.api.ts';
import { useNotificationActions, useNotificationList, useNotificationText } from './use-notifications.ts';

interface NotificationPanelProps {
  /** The bell and its panel: a press anywhere else closes the panel. */
  within: RefObject<HTMLElement | null>;
  onClose(): void;
}

/** The list under the bell: each item opens its screen; each can be marked read or unread. */
export function NotificationPanel({ within, onClose }: NotificationPanelProps) {
  const { t } = useTranslation();
  const list = useNotificationList();
  const actions = useNotificationActions();
  const navigation = useNavigation();
  const items = list.data?.items ?? [];

  useEffect(() => {
    const outside = (event: PointerEvent) => {
      if (!within.current?.contains(event.target as Node)) onClose();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('pointerdown', outside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('pointerdown', outside);
      document.removeEventListener('keydown', escape);
    };
  }, [within, onClose]);

  const open = (item: NotificationItem) => {
    if (item.read_at === null) actions.markRead(item);
    onClose();
    const target = notificationTarget(item.kind, item.params);
    if (target) navigation.navigate(target);
  };

  const body = () => {
    if (list.isPending) return <Spinner label={t('notifications.loading')} />;
    if (list.isError) return <Text tone="danger">{t('notifications.load_failed')}</Text>;
    if (items.length === 0) {
      return (
        <div className="tv-notifications__empty" data-testid="notifications-empty">
          <Text weight="semibold">{t('notifications.empty_title')}</Text>
          <Text tone="muted">{t('notifications.empty_body')}</Text>
        </div>
      );
    }
    return (
      <ul className="tv-notifications__list">
        {items.map((item) => (
          <NotificationRow key={item.id} item={item} onOpen={() => open(item)} onToggle={() => (item.read_at ? actions.markUnread(item) : actions.markRead(item))} />
        ))}
      </ul>
    );
  };

  return (
    <section className="tv-notifications" role="dialog" aria-label={t('notifications.title')} data-testid="notification-panel">
      <HStack gap="sm" align="center" justify="space-between">
        <Text as="h2" weight="bold">
          {t('notifications.title')}
        </Text>
        {(list.data?.unread ?? 0) > 0 && items.length > 0 && (
          <Button variant="link" size="sm" onClick={() => actions.markAllRead(items)} testId="notifications-mark-all">
            {t('notifications.mark_all_read')}
          </Button>
        )}
      </HStack>
      {body()}
    </section>
  );
}

function NotificationRow({ item, onOpen, onToggle }: { item: NotificationItem; onOpen(): void; onToggle(): void }) {
  const { t, i18n } = useTranslation();
  const textOf = useNotificationText();
  const unread = item.read_at === null;
  const at = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeStyle: 'short' }).format(new Date(item.created_at));
  return (
    <li className={`tv-notification tv-notification--${item.severity}${unread ? ' tv-notification--unread' : ''}`} data-testid={`notification-${item.id}`}>
      <button type="button" className="tv-notification__open" onClick={onOpen}>
        <Icon icon={notificationIcon(item.kind)} size={18} className="tv-notification__icon" />
        <span className="tv-notification__text">
          <span className="tv-notification__message">{textOf(item)}</span>
          <time className="tv-notification__time" dateTime={item.created_at}>
            {at}
          </time>
        </span>
      </button>
      <Button variant="icon" size="sm" tone="muted" label={t(unread ? 'notifications.mark_read' : 'notifications.mark_unread')} onClick={onToggle}>
        <Icon icon={unread ? CircleDot : Circle} size={16} />
      </Button>
    </li>
  );
}
