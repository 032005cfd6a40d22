import { createContext, useContext, useId, type ReactNode } from 'react';
import { cx } from './cx';

interface FieldControl {
  id: string;
  describedBy: string | undefined;
  invalid: boolean;
}

const FieldContext = createContext<FieldControl | null>(null);

/** The id, description and invalid state a control inside a field takes. */
export function useFieldControl(own: { id?: string; invalid?: boolean } = {}): FieldControl {
  const field = useContext(FieldContext);
  const fallbackId = useId();
  return {
    id: own.id ?? field?.id ?? fallbackId,
    describedBy: field?.describedBy,
    invalid: own.invalid ?? field?.invalid ?? false,
  };
}

interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  /** A group of controls (radio cards, segments) is named by a legend instead of a label. */
  composite?: boolean;
  width?: 'xs' | 'sm' | 'md' | 'lg' | 'full';
  testId?: string;
  children: ReactNode;
}

export function Field({ label, hint, error, composite = false, width = 'full', testId, children }: FieldProps) {
  const id = useId();
  const hintId = hint ? `${id}-hint` : undefined;
  const errorId = error ? `${id}-error` : undefined;
  const describedBy = [errorId, hintId].filter(Boolean).join(' ') || undefined;
  const Root = composite ? 'fieldset' : 'div';
  return (
    <Root className={cx('tv-field', `tv-field--${width}`)} data-testid={testId}>
      {composite ? (
        <legend className="tv-field__label">{label}</legend>
      ) : (
        <label className="tv-field__label" htmlFor={id}>
          {label}
        </label>
      )}
      <FieldContext.Provider value={{ id, describedBy, invalid: Boolean(error) }}>{children}</FieldContext.Provider>
      {hint && (
        <span id={hintId} className="tv-field__hint">
          {hint}
        </span>
      )}
      {error && (
        <span id={errorId} className="tv-field__error">
          {error}
        </span>
      )}
    </Root>
  );
}
