import { lazy, Suspense, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Bell } from 'lucide-react';
import { Button, Icon } from '../components';
import { badgeText } from '../navigation/rail-badges.ts';
import { useNotificationList } from './use-notifications.ts';
import { worstUnreadSeverity } from './severity.ts';
import './notifications.css';

const NotificationPanel = lazy(() => import('./NotificationPanel').then((module) => ({ default: module.NotificationPanel })));

/** The bell of the top bar: the unread count in the colour of the most severe unread item, and its panel. */
export function NotificationBell() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const bell = useRef<HTMLSpanElement>(null);
  const { data } = useNotificationList();
  const unread = data?.unread ?? 0;
  const severity = data ? worstUnreadSeverity(data.items) : null;
  return (
    <span className="tv-bell" ref={bell}>
      <Button
        variant="ghost"
        size="sm"
        label={unread > 0 ? t('notifications.bell_unread', { unread: badgeText(unread) }) : t('notifications.title')}
        onClick={() => setOpen((current) => !current)}
        expanded={open}
        testId="notification-bell"
      >
        <Icon icon={Bell} size={20} />
        {unread > 0 && (
          <span className={`tv-bell__count tv-bell__count--${severity ?? 'info'}`} data-testid="notification-count">
            {badgeText(unread)}
          </span>
        )}
      </Button>
      {open && (
        <Suspense fallback={null}>
          <NotificationPanel within={bell} onClose={() => setOpen(false)} />
        </Suspense>
      )}
    </span>
  );
}
