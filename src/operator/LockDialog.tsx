import { useTranslation } from 'react-i18next';
import { Button, Dialog, VStack } from '../components';
import { showEmailSignIn, useSession } from '../services/session.service.ts';
import { GateHelpLauncher } from '../help/GateHelpLauncher';
import { switchOperator } from './operator.logic.ts';
import { PinPad } from './PinPad';

/** Over the inert frame of a till locked in this run; only a code or the e-mail sign-in leave it. */
export function LockDialog() {
  const { t } = useTranslation();
  const { handoverToken } = useSession();
  const submit = (pin: string) => switchOperator({ kind: 'handover', token: handoverToken ?? '' }, pin, null, (key, values) => t(key, values));
  return (
    <Dialog open dismissible={false} onClose={() => {}} title={t('operator.lock_title')} subtitle={t('operator.lock_subtitle')} width={400} testId="lock-dialog">
      <VStack gap="md" align="center">
        <PinPad submit={submit} />
        <Button variant="link" onClick={showEmailSignIn} testId="lock-sign-in-email">
          {t('operator.sign_out')}
        </Button>
        <GateHelpLauncher />
      </VStack>
    </Dialog>
  );
}
