import { useTranslation } from 'react-i18next';
import { CircleUser } from 'lucide-react';
import { Button, HStack, Icon, Text } from '../components';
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
}

/** The screen's title, who is at the counter, the register and its session, and the account menu. */
export function TopBar({ title, viewer, registerLabel, register, onChangeOperator, onAccount }: TopBarProps) {
  const { t } = useTranslation();
  return (
    <header className="tv-top-bar" data-testid="top-bar">
      <span data-testid="screen-title">
        <Text as="h1" size="section" weight="bold">
          {title}
        </Text>
      </span>
      <HStack gap="sm" align="center">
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
