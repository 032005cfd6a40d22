import { useTranslation } from 'react-i18next';
import { CircleHelp, CircleUser, Download } from 'lucide-react';
import { Button, HStack, Icon, Text } from '../components';
import { NotificationBell } from '../notifications/NotificationBell';
import { tileName } from '../operator/tile-name.ts';
import type { Viewer } from '../services/session-queries.ts';
import { ConnectivityIndicator } from './ConnectivityIndicator';

/** The cash session of this register as the top bar shows it, with the action that fits its state. */
export interface RegisterControls {
  open: boolean;
  onOpen(): void;
  onEndOfDay(): void;
}

interface TopBarProps {
  title: string;
  viewer: Viewer | null;
  registerLabel: string | null;
  /** Offered to whoever sells, once the register's session is known. */
  register: RegisterControls | null;
  /** Offered when somebody can take the counter back by code. */
  onChangeOperator?: () => void;
  onAccount(): void;
  /** Offered while an update waits and its prompt is held back; opens the prompt. */
  onUpdateBadge?: () => void;
  /** Opens the help centre; the support messenger's unread messages are counted on it. */
  help?: { unread: number; onOpen(): void };
}

/** The screen's title, who is at the counter, the register and its session, the update offer, the notifications, the help and the account menu. */
export function TopBar({ title, viewer, registerLabel, register, onChangeOperator, onAccount, onUpdateBadge, help }: TopBarProps) {
  const { t } = useTranslation();
  return (
    <header className="tv-top-bar" data-testid="top-bar">
      <span data-testid="screen-title">
        <Text as="h1" size="section" weight="bold">
          {title}
        </Text>
      </span>
      <HStack gap="sm" align="center">
        {onUpdateBadge && (
          <Button variant="soft" size="sm" onClick={onUpdateBadge} label={t('update.badge')} testId="update-badge">
            <Icon icon={Download} size={16} />
            <span className="tv-update-badge__text">{t('update.badge')}</span>
          </Button>
        )}
        <ConnectivityIndicator />
        {registerLabel && (
          <span data-testid="top-bar-register">
            <Text tone="muted">{registerLabel}</Text>
          </span>
        )}
        {register && (
          <HStack gap="xs" align="center">
            <span className={`tv-top-bar__session tv-top-bar__session--${register.open ? 'open' : 'closed'}`} data-testid="top-bar-session">
              {t(register.open ? 'session.state_open' : 'session.state_closed')}
            </span>
            {register.open ? (
              <Button variant="ghost" size="sm" onClick={register.onEndOfDay} testId="top-bar-end-of-day">
                {t('end_of_day.title')}
              </Button>
            ) : (
              <Button variant="ghost" size="sm" onClick={register.onOpen} testId="top-bar-open-register">
                {t('session.open_title')}
              </Button>
            )}
          </HStack>
        )}
        {viewer && onChangeOperator && (
          <Button variant="soft" size="sm" onClick={onChangeOperator} testId="lock-till">
            {t('operator.lock')}
          </Button>
        )}
        {viewer && <NotificationBell />}
        {help && (
          <Button
            variant="ghost"
            size="sm"
            onClick={help.onOpen}
            label={help.unread > 0 ? `${t('help.title')} · ${t('help.unread', { count: help.unread })}` : t('help.title')}
            testId="top-bar-help"
          >
            <Icon icon={CircleHelp} size={20} />
            {help.unread > 0 && (
              <span className="tv-top-bar__help-unread" data-testid="top-bar-help-unread">
                {help.unread}
              </span>
            )}
          </Button>
        )}
        <Button variant="ghost" size="sm" onClick={onAccount} testId="account-open" expanded={false}>
          <Icon icon={CircleUser} size={20} />
          {viewer && (
            <span className="tv-top-bar__person">
              <span>{tileName(viewer)}</span>
              <span className="tv-top-bar__role">{t(viewer.role === 'owner' ? 'operator.role_owner' : 'operator.role_operator')}</span>
            </span>
          )}
        </Button>
      </HStack>
    </header>
  );
}
