import { useTranslation } from 'react-i18next';
import { Button, HStack, Text } from '../components';
import { fullName } from '../operator/tile-name.ts';
import type { Operator } from '../services/session.service.ts';
import { signOut } from '../services/session.service.ts';
import './gate.css';

interface SessionBarProps {
  shopName: string | null;
  registerLabel: string | null;
  viewer: Operator | null;
  /** Offered when the viewer's record says somebody can take the counter back with a code. */
  onLock?: () => void;
  /** Offered when the shop's country allows training and the till is not in it already. */
  onTraining?: () => void;
  /** Offered to accounts that work in several shops. */
  onSwitchShop?: () => void;
  inert?: boolean;
}

/**
 * Who is at the counter, with the account actions, until the application frame and its account
 * menu take this place.
 */
export function SessionBar({ shopName, registerLabel, viewer, onLock, onTraining, onSwitchShop, inert }: SessionBarProps) {
  const { t } = useTranslation();
  return (
    <header className="tv-session-bar" inert={inert} data-testid="session-bar">
      <Text weight="semibold" tone="inverse">
        {[shopName, registerLabel].filter(Boolean).join(' · ')}
      </Text>
      <HStack gap="sm">
        {viewer && (
          <Text tone="inverse">
            {fullName(viewer)}
          </Text>
        )}
        {onSwitchShop && (
          <Button variant="ghost" size="sm" onDark onClick={onSwitchShop} testId="shop-switch-open">
            {t('shop.switch_open')}
          </Button>
        )}
        {onTraining && (
          <Button variant="soft" size="sm" tone="training" onDark onClick={onTraining} testId="training-open">
            {t('training.open')}
          </Button>
        )}
        {onLock && (
          <Button variant="soft" size="sm" onDark onClick={onLock} testId="lock-till">
            {t('operator.lock')}
          </Button>
        )}
        <Button variant="ghost" size="sm" onDark onClick={() => void signOut()} testId="sign-out">
          {t('register.sign_out')}
        </Button>
      </HStack>
    </header>
  );
}
