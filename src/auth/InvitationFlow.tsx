import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Select, Text, TextInput, VStack } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { firstSignInErrors } from '../errors/shell-tables.ts';
import { isLanguage, LANGUAGES, type Language } from '../i18n/languages';
import { isClaimCodeComplete } from '../register/claim-code.ts';
import { ClaimCodeInput } from '../register/ClaimCodeInput';
import { callService } from '../services/remote-call.ts';
import { adoptFromElsewhere } from '../services/session.service.ts';
import { GatePage } from './GatePage';
import { useServiceAction } from './use-service-action.ts';
import { NewPasswordFields } from './NewPasswordFields';
import { NAME_MAX_LENGTH, newPasswordProblem } from './password-rules.ts';

interface Invitation {
  email: string;
  first_name: string;
  last_name: string;
  establishment_name: string;
  has_password: boolean;
}

/** First sign-in with the code an owner's invitation gave: verify, then join (and set a password). */
export function InvitationFlow({ onBack }: { onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [invitation, setInvitation] = useState<Invitation | null>(null);
  const [firstName, setFirstName] = useState('');
  const [lastName, setLastName] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [language, setLanguage] = useState<Language>(isLanguage(i18n.language) ? i18n.language : 'fr');
  const { busy, error, run } = useServiceAction((failure) => keyFor(firstSignInErrors, failure));
  const verify = () =>
    run(async () => {
      const found = await callService<Invitation>('/auth/invitations/verify', { body: { email: email.trim(), code }, bearer: null });
      setInvitation(found);
      setFirstName(found.first_name);
      setLastName(found.last_name);
    });
  const accept = () =>
    run(async () => {
      const details = invitation?.has_password
        ? {}
        : { first_name: firstName.trim(), ...(lastName.trim() ? { last_name: lastName.trim() } : {}), password, locale: language };
      const reply = await callService<{ access_token: string; locale: string }>('/auth/invitations/accept', {
        body: { email: email.trim(), code, ...details },
        bearer: null,
      });
      adoptFromElsewhere(reply.access_token, reply.locale);
    });

  const problem = newPasswordProblem(password, confirmation);
  const detailsReady = invitation?.has_password || (firstName.trim() !== '' && problem === null);
  const step = invitation ? 2 : 1;

  return (
    <GatePage screen="invitation" title={t('first_login.title')} subtitle={<Text tone="muted">{t('first_login.step', { step, total: 2 })}</Text>}>
      {error && <Callout tone="error">{error}</Callout>}
      {!invitation ? (
        <VStack gap="md">
          <Field label={t('auth.email')}>
            <TextInput type="email" value={email} onChange={setEmail} testId="invitation-email" />
          </Field>
          <Field label={t('first_login.code')}>
            <ClaimCodeInput code={code} onChange={setCode} onEnter={verify} testId="invitation-code" />
          </Field>
          <Button size="lg" fullWidth disabled={busy || email.trim() === '' || !isClaimCodeComplete(code)} onClick={verify} testId="invitation-continue">
            {t('first_login.continue')}
          </Button>
        </VStack>
      ) : (
        <VStack gap="md">
          <Text weight="semibold">{t('first_login.welcome', { shop: invitation.establishment_name })}</Text>
          {invitation.has_password ? (
            <Text tone="muted">{t('first_login.join_existing')}</Text>
          ) : (
            <>
              <Field label={t('first_login.first_name')}>
                <TextInput value={firstName} onChange={setFirstName} maxLength={NAME_MAX_LENGTH} testId="invitation-first-name" />
              </Field>
              <Field label={t('first_login.last_name')}>
                <TextInput value={lastName} onChange={setLastName} maxLength={NAME_MAX_LENGTH} />
              </Field>
              <NewPasswordFields password={password} confirmation={confirmation} onPassword={setPassword} onConfirmation={setConfirmation} problem={problem} />
              <Field label={t('first_login.language')}>
                <Select options={LANGUAGES.map((entry) => ({ value: entry.code, label: entry.label }))} value={language} onChange={setLanguage} />
              </Field>
            </>
          )}
          <Button size="lg" fullWidth disabled={busy || !detailsReady} onClick={accept} testId="invitation-accept">
            {t(invitation.has_password ? 'first_login.join' : 'first_login.accept')}
          </Button>
        </VStack>
      )}
      <Button variant="link" onClick={onBack}>
        {t('first_login.back_to_sign_in')}
      </Button>
    </GatePage>
  );
}
