import type { ReactNode } from 'react';
import { cx } from './cx';
import { useRadioGroup } from './radio-group';

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
  disabled?: boolean;
  testId?: string;
}

interface SegmentedProps<T extends string> {
  options: readonly SegmentOption<T>[];
  value: T;
  onChange: (value: T) => void;
  /** Accessible name of the group when no field names it. */
  label?: string;
  size?: 'sm' | 'md';
  fullWidth?: boolean;
}

export function Segmented<T extends string>({ options, value, onChange, label, size = 'md', fullWidth }: SegmentedProps<T>) {
  const group = useRadioGroup(options, value, onChange);
  return (
    <div role="radiogroup" aria-label={label} className={cx('tv-segmented', `tv-segmented--${size}`, fullWidth && 'tv-segmented--full')} onKeyDown={group.onKeyDown}>
      {options.map((option, index) => (
        <button
          key={option.value}
          {...group.itemProps(index)}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          disabled={option.disabled}
          data-testid={option.testId}
          className={cx('tv-segmented__item', option.value === value && 'tv-segmented__item--on')}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
