import { useTranslation } from 'react-i18next';
import { Button, Dialog, Text, VStack } from '../components';
import { signOut } from '../services/session.service.ts';
import { storedResident, storedSessionToken } from '../services/stored-identity.ts';
import { claimsOf } from '../services/token-claims.ts';
import { GateHelpLauncher } from '../help/GateHelpLauncher';
import { GatePage } from './GatePage';
import { SignInForm } from './SignInForm';

/** Who the expired session belonged to, and whether this till kept them signed in. */
function expiredAccount() {
  const claims = claimsOf(storedSessionToken());
  const remembered = Boolean(claims.sub) && storedResident()?.userId === claims.sub;
  return { email: claims.email ?? '', remembered };
}

function ReauthBody() {
  const { t } = useTranslation();
  const { email, remembered } = expiredAccount();
  return (
    <VStack gap="md">
      {remembered && <Text tone="muted">{t('auth.session_expired_subtitle_remembered')}</Text>}
      <SignInForm initialEmail={email} emailLocked={email !== ''} initialStay={remembered} />
      <Button variant="link" onClick={() => void signOut()} testId="reauth-other-account">
        {t('auth.other_account')}
      </Button>
      <GateHelpLauncher />
    </VStack>
  );
}

/** The session expired before the till was ever ready with it: the whole screen. */
export function ReauthScreen() {
  const { t } = useTranslation();
  return (
    <GatePage screen="reauth" title={t('auth.session_expired_title')}>
      <ReauthBody />
    </GatePage>
  );
}

/** The session expired while the frame was shown: the current screen stays under the dialog. */
export function ReauthDialog() {
  const { t } = useTranslation();
  return (
    <Dialog open dismissible={false} onClose={() => {}} title={t('auth.session_expired_title')} testId="reauth-dialog">
      <ReauthBody />
    </Dialog>
  );
}
