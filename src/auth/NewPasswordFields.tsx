import { useTranslation } from 'react-i18next';
import { Field, TextInput } from '../components';

interface NewPasswordFieldsProps {
  password: string;
  confirmation: string;
  onPassword: (value: string) => void;
  onConfirmation: (value: string) => void;
  /** The mismatch shows once both were typed. */
  problem: string | null;
}

export function NewPasswordFields({ password, confirmation, onPassword, onConfirmation, problem }: NewPasswordFieldsProps) {
  const { t } = useTranslation();
  const shown = confirmation !== '' && problem ? t(problem) : null;
  return (
    <>
      <Field label={t('first_login.password')} hint={t('first_login.password_hint')}>
        <TextInput type="password" autoComplete="new-password" value={password} onChange={onPassword} testId="new-password" />
      </Field>
      <Field label={t('first_login.password_confirm')} error={shown}>
        <TextInput type="password" autoComplete="new-password" value={confirmation} onChange={onConfirmation} testId="new-password-confirm" />
      </Field>
    </>
  );
}
