import type { ReactNode } from 'react';
import { RadioChoices } from './radio-group';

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
  return (
    <RadioChoices
      options={options}
      value={value}
      onChange={onChange}
      label={label}
      className="tv-radio-cards"
      style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
      itemClassName="tv-radio-card"
    >
      {(option) => (
        <>
          <span className="tv-radio-card__mark" aria-hidden="true" />
          <span className="tv-radio-card__text">
            <span className="tv-radio-card__label">{option.label}</span>
            {option.hint && <span className="tv-radio-card__hint">{option.hint}</span>}
          </span>
        </>
      )}
    </RadioChoices>
  );
}
