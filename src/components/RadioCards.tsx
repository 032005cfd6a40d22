import type { ReactNode } from 'react';
import { RadioItem, useRadioGroup } from './radio-group';

export interface RadioCardOption<T extends string> {
  value: T;
  label: ReactNode;
  hint?: ReactNode;
  disabled?: boolean;
  testId?: string;
}

interface RadioCardsProps<T extends string> {
  options: readonly RadioCardOption<T>[];
  value: T | null;
  onChange: (value: T) => void;
  columns?: number;
  label?: string;
}

export function RadioCards<T extends string>({ options, value, onChange, columns = 2, label }: RadioCardsProps<T>) {
  const group = useRadioGroup<T | null>(options, value, (next) => next !== null && onChange(next));
  return (
    <div
      role="radiogroup"
      aria-label={label}
      className="tv-radio-cards"
      style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
      onKeyDown={group.onKeyDown}
    >
      {options.map((option, index) => (
        <RadioItem
          key={option.value}
          group={group}
          index={index}
          checked={option.value === value}
          disabled={option.disabled}
          testId={option.testId}
          className="tv-radio-card"
          onChoose={() => onChange(option.value)}
        >
          <span className="tv-radio-card__mark" aria-hidden="true" />
          <span className="tv-radio-card__text">
            <span className="tv-radio-card__label">{option.label}</span>
            {option.hint && <span className="tv-radio-card__hint">{option.hint}</span>}
          </span>
        </RadioItem>
      ))}
    </div>
  );
}
