import { cx } from './cx';
import { useFieldControl } from './Field';

interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Accessible name when no field or visible label names it. */
  label?: string;
  disabled?: boolean;
  id?: string;
  testId?: string;
}

export function Switch({ checked, onChange, label, disabled, id, testId }: SwitchProps) {
  const control = useFieldControl({ id });
  return (
    <button
      type="button"
      role="switch"
      id={control.id}
      aria-checked={checked}
      aria-label={label}
      aria-describedby={control.describedBy}
      disabled={disabled}
      data-testid={testId}
      className={cx('tv-switch', checked && 'tv-switch--on')}
      onClick={() => onChange(!checked)}
    >
      <span className="tv-switch__thumb" aria-hidden="true" />
    </button>
  );
}
