import { Check, ChevronDown } from 'lucide-react';
import { useEffect, useId, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { cx } from './cx';
import { useFieldControl } from './Field';
import { Icon } from './Icon';

export interface SelectOption<T extends string> {
  value: T;
  label: string;
  disabled?: boolean;
  testId?: string;
}

interface SelectProps<T extends string> {
  options: readonly SelectOption<T>[];
  value: T | null;
  onChange: (value: T) => void;
  placeholder?: string;
  /** Shown in the open menu when there is nothing to choose. */
  emptyText?: string;
  /** The menu is at least this wide (pixels), and never narrower than the button. */
  minPanelWidth?: number;
  label?: string;
  invalid?: boolean;
  disabled?: boolean;
  size?: 'sm' | 'md' | 'lg';
  id?: string;
  testId?: string;
}

export function Select<T extends string>({
  options,
  value,
  onChange,
  placeholder,
  emptyText,
  minPanelWidth,
  label,
  invalid,
  disabled,
  size = 'md',
  id,
  testId,
}: SelectProps<T>) {
  const { t } = useTranslation();
  const control = useFieldControl({ id, invalid });
  const listId = useId();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const [position, setPosition] = useState<CSSProperties>({});
  const chosen = options.find((option) => option.value === value);

  const openMenu = () => {
    const rect = buttonRef.current?.getBoundingClientRect();
    if (rect) setPosition({ top: rect.bottom + 4, left: rect.left, minWidth: Math.max(rect.width, minPanelWidth ?? 0) });
    setActive(Math.max(0, options.findIndex((option) => option.value === value)));
    setOpen(true);
  };
  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) buttonRef.current?.focus();
  };
  const choose = (option: SelectOption<T> | undefined) => {
    if (!option || option.disabled) return;
    onChange(option.value);
    close(true);
  };
  const move = (from: number, direction: 1 | -1) => {
    for (let index = from + direction; index >= 0 && index < options.length; index += direction) {
      if (!options[index]!.disabled) return index;
    }
    return from;
  };

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!buttonRef.current?.contains(target) && !listRef.current?.contains(target)) close(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [open]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (!open) {
      if (['ArrowDown', 'ArrowUp', 'Enter', ' '].includes(event.key)) {
        event.preventDefault();
        openMenu();
      }
      return;
    }
    if (event.key === 'Escape') {
      // Closes the menu only, not the dialog around it.
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((index) => move(index, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      choose(options[active]);
    } else if (event.key === 'Tab') {
      close(false);
    }
  };

  // The menu stays inside the widget (fixed position) so it shares the layer of the dialog around it.
  return (
    <span className="tv-select-wrap">
      <button
        ref={buttonRef}
        type="button"
        id={control.id}
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && active >= 0 ? `${listId}-${active}` : undefined}
        aria-label={label}
        aria-invalid={control.invalid || undefined}
        aria-describedby={control.describedBy}
        disabled={disabled}
        data-testid={testId}
        className={cx('tv-select', `tv-input--${size}`, !chosen && 'tv-select--placeholder')}
        onClick={() => (open ? close(false) : openMenu())}
        onKeyDown={onKeyDown}
      >
        <span className="tv-select__value">{chosen?.label ?? placeholder ?? t('ui.select.placeholder')}</span>
        <Icon icon={ChevronDown} className="tv-select__chevron" />
      </button>
      {open && (
          <ul ref={listRef} id={listId} role="listbox" className="tv-select__menu" style={position}>
            {options.length === 0 && <li className="tv-select__empty">{emptyText ?? t('ui.select.empty')}</li>}
            {options.map((option, index) => (
              <li
                key={option.value}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={option.value === value}
                aria-disabled={option.disabled || undefined}
                data-testid={option.testId}
                className={cx('tv-select__option', index === active && 'tv-select__option--active')}
                onPointerEnter={() => !option.disabled && setActive(index)}
                onClick={() => choose(option)}
              >
                <span>{option.label}</span>
                {option.value === value && <Icon icon={Check} />}
              </li>
            ))}
          </ul>
      )}
    </span>
  );
}
