import type { MoneyInput } from '@tarvo/caisse-core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Field, HStack, TextInput, type TextInputProps } from '../components';
import { moneyRefusalKey } from './money-field.ts';

interface MoneyFieldProps extends Omit<TextInputProps, 'value' | 'onChange' | 'invalid' | 'testId'> {
  label: ReactNode;
  value: string;
  onChange: (text: string) => void;
  /** What the parser reads in `value`: the caller blocks its action on the same reading. */
  input: MoneyInput;
  hint?: ReactNode;
  /** Shown when the text reads as an amount but the caller refuses it (a required field left empty). */
  error?: string | null;
  /** Controls beside the input (a count by denomination). */
  aside?: ReactNode;
  testId: string;
}

/** A typed amount with the parser's refusal shown under it (`<testId>-error`). */
export function MoneyField({ label, value, onChange, input, hint, error, aside, testId, ...inputProps }: MoneyFieldProps) {
  const { t } = useTranslation();
  const refusalKey = moneyRefusalKey(input);
  const message = refusalKey ? t(refusalKey) : error;
  const field = <TextInput {...inputProps} value={value} onChange={onChange} inputMode="decimal" autoComplete="off" testId={testId} />;
  return (
    <Field label={label} hint={hint} error={message ? <span data-testid={`${testId}-error`}>{message}</span> : undefined}>
      {aside ? (
        <HStack gap="sm">
          {field}
          {aside}
        </HStack>
      ) : (
        field
      )}
    </Field>
  );
}
