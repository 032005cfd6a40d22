import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Switch, Text, TextInput, VStack } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { signInErrors } from '../errors/shell-tables.ts';
import type { SessionEndReason } from '../services/api.ts';
import { login } from '../services/session.service.ts';
import { useServiceAction } from './use-service-action.ts';

export const sessionEndedKeys: Record<SessionEndReason, string> = {
  account_gone: 'auth.session_ended_account',
  expired: 'auth.session_ended_expired',
};

interface SignInFormProps {
  initialEmail?: string;
  initialStay?: boolean;
  /** The e-mail is the expired session's and cannot change. */
  emailLocked?: boolean;
  endReason?: SessionEndReason | null;
}

/** E-mail, password and the stay-signed-in choice; the typed values survive a refusal. */
export function SignInForm({ initialEmail = '', initialStay = false, emailLocked = false, endReason = null }: SignInFormProps) {
  const { t } = useTranslation();
  const [email, setEmail] = useState(initialEmail);
  const [password, setPassword] = useState('');
  const [stay, setStay] = useState(initialStay);
  const { busy, error, run } = useServiceAction((failure) => keyFor(signInErrors, failure));
  const stayId = useId();
  const ready = email.trim() !== '' && password !== '' && !busy;

  const submit = () => {
    if (!ready) return;
    run(() => login(email.trim(), password, stay));
  };

  return (
    <VStack gap="md">
      {endReason && !error && <Callout tone="warning">{t(sessionEndedKeys[endReason])}</Callout>}
      <Field label={t('auth.email')} error={error}>
        <TextInput type="email" autoComplete="username" value={email} onChange={setEmail} onEnter={submit} disabled={emailLocked} testId="sign-in-email" />
      </Field>
      <Field label={t('auth.password')}>
        <TextInput type="password" autoComplete="current-password" value={password} onChange={setPassword} onEnter={submit} testId="sign-in-password" />
      </Field>
      <HStack gap="sm">
        <Switch id={stayId} checked={stay} onChange={setStay} testId="sign-in-stay" />
        <label htmlFor={stayId}>
          <Text>{t('auth.stay_signed_in')}</Text>
        </label>
      </HStack>
      <Button fullWidth size="lg" disabled={!ready} onClick={submit} testId="sign-in-submit">
        {busy ? t('auth.opening_till') : t('auth.open_till')}
      </Button>
    </VStack>
  );
}
