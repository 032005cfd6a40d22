import type { ReactNode } from 'react';
import { cx } from './cx';
import { RadioChoices } from './radio-group';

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
  return (
    <RadioChoices
      options={options}
      value={value}
      onChange={onChange}
      label={label}
      className={cx('tv-segmented', `tv-segmented--${size}`, fullWidth && 'tv-segmented--full')}
      itemClassName="tv-segmented__item"
    >
      {(option) => option.label}
    </RadioChoices>
  );
}
