import type { InputHTMLAttributes, KeyboardEvent, Ref } from 'react';
import { cx } from './cx';
import { useFieldControl } from './Field';

export interface TextInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value' | 'size'> {
  value: string;
  onChange: (value: string) => void;
  invalid?: boolean;
  onEnter?: () => void;
  onEscape?: () => void;
  size?: 'sm' | 'md' | 'lg';
  testId?: string;
  ref?: Ref<HTMLInputElement>;
}

export function TextInput({ value, onChange, invalid, onEnter, onEscape, size = 'md', testId, className, onKeyDown, id, ...rest }: TextInputProps) {
  const control = useFieldControl({ id, invalid });
  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented || event.nativeEvent.isComposing) return;
    if (event.key === 'Enter' && onEnter) {
      event.preventDefault();
      onEnter();
    } else if (event.key === 'Escape' && onEscape) {
      // The field's own Escape wins over closing the overlay around it.
      event.preventDefault();
      event.stopPropagation();
      onEscape();
    }
  };
  return (
    <input
      type="text"
      {...rest}
      id={control.id}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={handleKeyDown}
      aria-invalid={control.invalid || undefined}
      aria-describedby={control.describedBy}
      data-testid={testId}
      className={cx('tv-input', `tv-input--${size}`, className)}
    />
  );
}
