import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { GatePage } from '../auth/GatePage';
import type { ScreenChoice } from '../boot/screen-rules';
import { Button, Callout, Spinner, Text, VStack } from '../components';
import { errorMessage } from '../errors/code-table.ts';
import { callService } from '../services/remote-call.ts';
import { showEmailSignIn, useSession } from '../services/session.service.ts';
import { storedRegisterToken } from '../services/stored-identity.ts';
import { dropStaleCredential, isStaleCredential, switchOperator, type CredentialKind, type KeypadOperator } from './operator.logic.ts';
import { GateHelpLauncher } from '../help/GateHelpLauncher';
import { PinPad } from './PinPad';
import { fullName, tileName } from './tile-name.ts';

/** The chosen tile: an operator, or the other-account tile (a code without a chosen user). */
type Chosen = KeypadOperator | 'other' | null;

function Avatar({ operator }: { operator: KeypadOperator }) {
  return (
    <span className="tv-avatar" style={{ background: `hsl(${operator.avatar_hue} 45% 38%)` }} aria-hidden="true">
      {operator.first_name.trim().charAt(0).toUpperCase()}
    </span>
  );
}

/** The operator tiles and the PIN pad, for a till with a credential but no session. */
export function OperatorKeypad({ choice }: { choice: ScreenChoice }) {
  const { t } = useTranslation();
  const { handoverToken, cameFromSignIn } = useSession();
  const kind: CredentialKind = choice.screen === 'operator-keypad' ? choice.credential : 'register';
  const credential = kind === 'handover' ? handoverToken : storedRegisterToken();
  const [chosen, setChosen] = useState<Chosen>(null);
  const operators = useQuery({
    queryKey: ['handover-operators', credential],
    enabled: credential !== null,
    retry: false,
    queryFn: () => callService<KeypadOperator[]>('/operators', { bearer: credential }),
  });

  const failure = operators.error;
  const shopLocked = failure !== null && errorMessage(failure).includes('ESTABLISHMENT_INACTIVE');
  const empty = operators.isSuccess && operators.data.length === 0;
  // Without anybody to pick, the e-mail sign-in takes over, unless the operator just came from it.
  const fallBack = (empty || (failure !== null && !shopLocked)) && !cameFromSignIn;
  useEffect(() => {
    if (failure && isStaleCredential(failure)) void dropStaleCredential(kind);
    else if (fallBack) showEmailSignIn();
  }, [failure, fallBack, kind]);

  const submit = (pin: string) =>
    switchOperator({ kind, token: credential ?? '' }, pin, chosen && chosen !== 'other' ? chosen.id : null, (key, values) => t(key, values));

  const emailButton = (
    <Button variant="outline" onClick={showEmailSignIn} testId="keypad-sign-in-email">
      {t('operator.sign_out')}
    </Button>
  );

  if (chosen) {
    return (
      <GatePage screen="operator-keypad" title={chosen === 'other' ? t('operator.other_account') : fullName(chosen)} withShop>
        <PinPad submit={submit} />
        <Button variant="link" onClick={() => setChosen(null)} testId="back-to-operators">
          {t('operator.back_to_operators')}
        </Button>
        <GateHelpLauncher />
      </GatePage>
    );
  }
  return (
    <GatePage screen="operator-keypad" title={t('operator.who_opens')} withShop wide>
      {operators.isPending ? (
        <Spinner size="lg" label={t('legal.loading')} />
      ) : failure ? (
        <VStack gap="md">
          <Callout tone="error">{t(shopLocked ? 'operator.shop_locked' : 'operator.list_failed')}</Callout>
          {emailButton}
        </VStack>
      ) : empty ? (
        <VStack gap="md">
          <Text>{t('operator.no_pin_accounts')}</Text>
          {emailButton}
        </VStack>
      ) : (
        <div className="tv-gate__grid">
          {operators.data.map((operator) => (
            <button key={operator.id} type="button" className="tv-gate__tile" aria-label={fullName(operator)} onClick={() => setChosen(operator)} data-testid="operator-tile">
              <Avatar operator={operator} />
              <Text weight="semibold">{tileName(operator)}</Text>
              <Text size="caption" tone="muted">
                {t(operator.role === 'owner' ? 'operator.role_owner' : 'operator.role_operator')}
              </Text>
            </button>
          ))}
          <button type="button" className="tv-gate__tile" onClick={() => setChosen('other')} data-testid="operator-other">
            <Text weight="semibold">{t('operator.other_account')}</Text>
          </button>
          <button type="button" className="tv-gate__tile" onClick={showEmailSignIn} data-testid="operator-email">
            <Text weight="semibold">{t('operator.sign_out_short')}</Text>
          </button>
        </div>
      )}
      <GateHelpLauncher />
    </GatePage>
  );
}
