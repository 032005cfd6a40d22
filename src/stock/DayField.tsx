import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { TextInput } from '../components';
import { dayFromFigures, dayInFigures } from '../i18n/dates.ts';

interface DayFieldProps {
  /** `YYYY-MM-DD`, or empty for no day. */
  value: string;
  onChange: (day: string) => void;
  testId?: string;
}

/**
 * A day typed in figures in the interface's language, whatever the browser's own language: a
 * date picker would follow the browser's. The day applies once it names a real day.
 */
export function DayField({ value, onChange, testId }: DayFieldProps) {
  const { i18n } = useTranslation();
  const [typed, setTyped] = useState<string | null>(null);
  const shown = typed ?? (value ? dayInFigures(value, i18n.language) : '');
  const invalid = typed !== null && typed.trim() !== '' && dayFromFigures(typed, i18n.language) === null;
  const type = (text: string) => {
    setTyped(text);
    const day = text.trim() === '' ? '' : dayFromFigures(text, i18n.language);
    if (day !== null && day !== value) onChange(day);
  };
  return (
    <TextInput
      size="sm"
      inputMode="numeric"
      value={shown}
      onChange={type}
      onBlur={() => !invalid && setTyped(null)}
      invalid={invalid}
      placeholder={dayInFigures('2026-12-31', i18n.language)}
      testId={testId}
    />
  );
}
