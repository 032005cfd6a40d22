import type { Ref, SyntheticEvent } from 'react';
import { useFieldControl } from '../components/Field';
import './email.css';

interface TextAreaProps {
  value: string;
  onChange: (text: string) => void;
  rows: number;
  maxLength?: number;
  disabled?: boolean;
  /** Shown while it is empty: what stands in for it. */
  placeholder?: string;
  onSelect?: (event: SyntheticEvent<HTMLTextAreaElement>) => void;
  ref?: Ref<HTMLTextAreaElement>;
  testId?: string;
}

/** A text area that takes its name and description from the field around it. */
export function TextArea({ value, onChange, rows, maxLength, disabled, placeholder, onSelect, ref, testId }: TextAreaProps) {
  const control = useFieldControl();
  return (
    <textarea
      ref={ref}
      id={control.id}
      aria-describedby={control.describedBy}
      aria-invalid={control.invalid || undefined}
      className="tv-input tv-email__textarea"
      rows={rows}
      maxLength={maxLength}
      value={value}
      disabled={disabled}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      onSelect={onSelect}
      data-testid={testId}
    />
  );
}
