import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { consentAfterToggle } from './customer-form.logic.ts';

interface ConsentBoxProps {
  label: string;
  /** The answer loaded with the record: unticking turns a stored answer into a refusal. */
  stored: boolean | null;
  value: boolean | null;
  onChange(value: boolean | null): void;
  testId: string;
}

/** A consent: ticked is yes; unticked reads as a refusal once an answer exists, and as not asked otherwise. */
export function ConsentBox({ label, stored, value, onChange, testId }: ConsentBoxProps) {
  const { t } = useTranslation();
  return (
    <label className="tv-customer-form__consent">
      <input type="checkbox" checked={value === true} onChange={(event) => onChange(consentAfterToggle(stored, event.target.checked))} data-testid={testId} />
      <span>{label}</span>
      {value !== true && <Text tone="muted" size="caption">{t(value === false ? 'customer_form.consent_refused' : 'customer_form.consent_unknown')}</Text>}
    </label>
  );
}
