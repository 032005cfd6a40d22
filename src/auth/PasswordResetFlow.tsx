import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Text, TextInput, VStack } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { passwordResetErrors } from '../errors/shell-tables.ts';
import { isClaimCodeComplete } from '../register/claim-code.ts';
import { ClaimCodeInput } from '../register/ClaimCodeInput';
import { callService } from '../services/remote-call.ts';
import { adoptFromElsewhere } from '../services/session.service.ts';
import { GatePage } from './GatePage';
import { useServiceAction } from './use-service-action.ts';
import { NewPasswordFields } from './NewPasswordFields';
import { newPasswordProblem } from './password-rules.ts';

type Step = 1 | 2 | 3;

/** E-mail, then the code sent there, then a new password; the reply signs in. */
export function PasswordResetFlow({ onBack }: { onBack: () => void }) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>(1);
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [greeting, setGreeting] = useState<{ first_name: string; establishment_name: string | null } | null>(null);
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const { busy, error, run } = useServiceAction((failure) => keyFor(passwordResetErrors, failure));
  const address = email.trim();
  const request = () =>
    run(async () => {
      await callService('/auth/password-reset/request', { body: { email: address }, bearer: null });
      setCode('');
      setStep(2);
    });
  const verify = () =>
    run(async () => {
      setGreeting(await callService('/auth/password-reset/verify', { body: { email: address, code }, bearer: null }));
      setStep(3);
    });
  const confirm = () =>
    run(async () => {
      const reply = await callService<{ access_token: string; locale: string }>('/auth/password-reset/confirm', {
        body: { email: address, code, password },
        bearer: null,
      });
      adoptFromElsewhere(reply.access_token, reply.locale);
    });
  const problem = newPasswordProblem(password, confirmation);

  return (
    <GatePage screen="password-reset" title={t('forgot_password.title')} subtitle={<Text tone="muted">{t('first_login.step', { step, total: 3 })}</Text>}>
      {error && <Callout tone="error">{error}</Callout>}
      {step === 1 && (
        <VStack gap="md">
          <Field label={t('auth.email')}>
            <TextInput type="email" value={email} onChange={setEmail} onEnter={() => address && request()} testId="reset-email" />
          </Field>
          <Button size="lg" fullWidth disabled={busy || address === ''} onClick={request} testId="reset-send">
            {t('forgot_password.send')}
          </Button>
        </VStack>
      )}
      {step === 2 && (
        <VStack gap="md">
          <Callout tone="info">{t('forgot_password.sent_notice', { email: address })}</Callout>
          <Field label={t('forgot_password.code')}>
            <ClaimCodeInput code={code} onChange={setCode} onEnter={() => isClaimCodeComplete(code) && verify()} testId="reset-code" />
          </Field>
          <Button size="lg" fullWidth disabled={busy || !isClaimCodeComplete(code)} onClick={verify} testId="reset-verify">
            {t('first_login.continue')}
          </Button>
          <Button variant="link" onClick={() => setStep(1)}>
            {t('forgot_password.wrong_email')}
          </Button>
        </VStack>
      )}
      {step === 3 && (
        <VStack gap="md">
          {greeting && <Text weight="semibold">{t('forgot_password.greeting', { name: greeting.first_name })}</Text>}
          <NewPasswordFields password={password} confirmation={confirmation} onPassword={setPassword} onConfirmation={setConfirmation} problem={problem} />
          <Button size="lg" fullWidth disabled={busy || problem !== null} onClick={confirm} testId="reset-confirm">
            {t('forgot_password.save')}
          </Button>
        </VStack>
      )}
      <Button variant="link" onClick={onBack}>
        {t('first_login.back_to_sign_in')}
      </Button>
    </GatePage>
  );
}
