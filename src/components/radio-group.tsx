import { useRef, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import { cx } from './cx';

const NEXT = new Set(['ArrowRight', 'ArrowDown']);
const PREVIOUS = new Set(['ArrowLeft', 'ArrowUp']);

/**
 * Keyboard behaviour of a group of radio-like choices: one tab stop (the chosen one), arrows
 * move the choice and the focus, skipping disabled choices.
 */
function useRadioGroup<T>(options: readonly { value: T; disabled?: boolean }[], value: T, onChange: (value: T) => void) {
  const refs = useRef<(HTMLElement | null)[]>([]);
  const chosen = options.findIndex((option) => option.value === value);
  const tabStop = chosen >= 0 ? chosen : options.findIndex((option) => !option.disabled);

  const onKeyDown = (event: KeyboardEvent) => {
    const direction = NEXT.has(event.key) ? 1 : PREVIOUS.has(event.key) ? -1 : 0;
    if (direction === 0) return;
    event.preventDefault();
    const from = chosen >= 0 ? chosen : tabStop;
    for (let offset = 1; offset <= options.length; offset += 1) {
      const index = (from + direction * offset + options.length * offset) % options.length;
      const option = options[index]!;
      if (!option.disabled) {
        onChange(option.value);
        refs.current[index]?.focus();
        return;
      }
    }
  };

  return {
    onKeyDown,
    itemProps: (index: number) => ({
      ref: (element: HTMLElement | null) => {
        refs.current[index] = element;
      },
      tabIndex: index === tabStop ? 0 : -1,
    }),
  };
}

interface RadioChoice {
  value: string;
  disabled?: boolean;
  testId?: string;
}

interface RadioChoicesProps<O extends RadioChoice> {
  options: readonly O[];
  value: O['value'] | null;
  onChange: (value: O['value']) => void;
  /** Accessible name of the group. */
  label?: string;
  className: string;
  style?: CSSProperties;
  /** Each choice's class; `<itemClassName>--on` marks the chosen one. */
  itemClassName: string;
  /** What a choice shows. */
  children: (option: O) => ReactNode;
}

/** A radio group whose choices are drawn as buttons, with the group's keyboard behaviour. */
export function RadioChoices<O extends RadioChoice>({ options, value, onChange, label, className, style, itemClassName, children }: RadioChoicesProps<O>) {
  const group = useRadioGroup<O['value'] | null>(options, value, (next) => next !== null && onChange(next));
  return (
    <div role="radiogroup" aria-label={label} className={className} style={style} onKeyDown={group.onKeyDown}>
      {options.map((option, index) => {
        const checked = option.value === value;
        return (
          <button
            key={option.value}
            {...group.itemProps(index)}
            type="button"
            role="radio"
            aria-checked={checked}
            disabled={option.disabled}
            data-testid={option.testId}
            className={cx(itemClassName, checked && `${itemClassName}--on`)}
            onClick={() => onChange(option.value)}
          >
            {children(option)}
          </button>
        );
      })}
    </div>
  );
}
