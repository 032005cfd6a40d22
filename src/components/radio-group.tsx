import { useRef, type KeyboardEvent, type ReactNode } from 'react';
import { cx } from './cx';

const NEXT = new Set(['ArrowRight', 'ArrowDown']);
const PREVIOUS = new Set(['ArrowLeft', 'ArrowUp']);

/**
 * Keyboard behaviour of a group of radio-like choices: one tab stop (the chosen one), arrows
 * move the choice and the focus, skipping disabled choices.
 */
export function useRadioGroup<T>(options: readonly { value: T; disabled?: boolean }[], value: T, onChange: (value: T) => void) {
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

interface RadioItemProps {
  group: ReturnType<typeof useRadioGroup>;
  index: number;
  checked: boolean;
  disabled?: boolean;
  testId?: string;
  className: string;
  onChoose: () => void;
  children: ReactNode;
}

/** One choice of a radio group, drawn as a button; `<className>--on` marks the chosen one. */
export function RadioItem({ group, index, checked, disabled, testId, className, onChoose, children }: RadioItemProps) {
  return (
    <button
      {...group.itemProps(index)}
      type="button"
      role="radio"
      aria-checked={checked}
      disabled={disabled}
      data-testid={testId}
      className={cx(className, checked && `${className}--on`)}
      onClick={onChoose}
    >
      {children}
    </button>
  );
}
