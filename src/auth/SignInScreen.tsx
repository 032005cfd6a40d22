import { useTranslation } from 'react-i18next';
import { Button, Text } from '../components';
import { reachabilityKeys, useServiceReachability } from '../services/service-reachability.ts';
import { returnToKeypad, useSession } from '../services/session.service.ts';
import { storageKeys } from '../services/stored-identity.ts';
import { readStored } from '../services/web-storage.ts';
import { GateHelpLauncher } from '../help/GateHelpLauncher';
import { GatePage } from './GatePage';
import { SignInForm } from './SignInForm';

export type AuthView = 'sign-in' | 'invitation' | 'reset';

interface SignInScreenProps {
  offerKeypad: boolean;
  onOpen?: (view: AuthView) => void;
}

export function SignInScreen({ offerKeypad, onOpen }: SignInScreenProps) {
  const { t } = useTranslation();
  const { endReason } = useSession();
  const reachability = useServiceReachability();
  const shopName = readStored('local', storageKeys.establishmentName);
  return (
    <GatePage screen="sign-in" title={shopName || t('auth.login_headline')}>
      <SignInForm endReason={endReason} />
      <div className="tv-gate__links">
        {onOpen && (
          <>
            <Button variant="link" onClick={() => onOpen('reset')} testId="open-reset">
              {t('auth.forgot_password')}
            </Button>
            <Button variant="link" onClick={() => onOpen('invitation')} testId="open-invitation">
              {t('auth.first_sign_in')}
            </Button>
          </>
        )}
        {offerKeypad && (
          <Button variant="link" onClick={returnToKeypad} testId="back-to-keypad">
            {t('auth.back_to_keypad')}
          </Button>
        )}
        <GateHelpLauncher />
      </div>
      <Text size="caption" tone={reachability === 'unreachable' ? 'danger' : 'muted'} className="tv-gate__footnote">
        {t(reachabilityKeys[reachability])}
      </Text>
    </GatePage>
  );
}
