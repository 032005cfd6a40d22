import type { ReactNode } from 'react';
import { cx } from './cx';
import { RadioItem, useRadioGroup } from './radio-group';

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
        <RadioItem
          key={option.value}
          group={group}
          index={index}
          checked={option.value === value}
          disabled={option.disabled}
          testId={option.testId}
          className="tv-segmented__item"
          onChoose={() => onChange(option.value)}
        >
          {option.label}
        </RadioItem>
      ))}
    </div>
  );
}
