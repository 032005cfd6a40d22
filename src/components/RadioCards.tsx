import type { ReactNode } from 'react';
import { cx } from './cx';
import { useRadioGroup } from './radio-group';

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
        <button
          key={option.value}
          {...group.itemProps(index)}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          disabled={option.disabled}
          data-testid={option.testId}
          className={cx('tv-radio-card', option.value === value && 'tv-radio-card--on')}
          onClick={() => onChange(option.value)}
        >
          <span className="tv-radio-card__mark" aria-hidden="true" />
          <span className="tv-radio-card__text">
            <span className="tv-radio-card__label">{option.label}</span>
            {option.hint && <span className="tv-radio-card__hint">{option.hint}</span>}
          </span>
        </button>
      ))}
    </div>
  );
}
