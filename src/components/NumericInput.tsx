import { Delete, Minus, Plus } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from './Button';
import { Icon } from './Icon';
import { acceptTyped, canStep, stepNumeric, type NumericRules } from './numeric-text';
import { TextInput, type TextInputProps } from './TextInput';

interface NumericInputProps extends NumericRules, Omit<TextInputProps, 'value' | 'onChange' | 'min' | 'max' | 'step'> {
  value: string;
  onChange: (text: string) => void;
  /** Shows the stepper buttons. */
  steppers?: boolean;
  /** Offers the on-screen keypad (shown in the touch density only). */
  keypad?: boolean;
}

const KEYPAD_DIGITS = ['7', '8', '9', '4', '5', '6', '1', '2', '3'];

/** A field for numbers; the text stays the screen's, read it with `readNumeric`. */
export function NumericInput({
  value,
  onChange,
  decimals,
  allowNegative,
  refuseAbove,
  min,
  max,
  step,
  steppers = false,
  keypad = false,
  disabled,
  ...rest
}: NumericInputProps) {
  const { t } = useTranslation();
  const rules: NumericRules = { decimals, allowNegative, refuseAbove, min, max, step };
  const type = (text: string) => onChange(acceptTyped(text, value, rules));
  const stepBy = (direction: 1 | -1) => onChange(stepNumeric(value, direction, rules));
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    const direction = event.key === 'ArrowUp' ? 1 : -1;
    if (canStep(value, direction, rules)) stepBy(direction);
  };
  const input = (
    <TextInput
      {...rest}
      value={value}
      onChange={type}
      onKeyDown={onKeyDown}
      disabled={disabled}
      inputMode={(decimals ?? 0) > 0 ? 'decimal' : 'numeric'}
      autoComplete="off"
      className="tv-input--numeric"
    />
  );
  return (
    <div className="tv-numeric">
      <div className="tv-numeric__row">
        {steppers && (
          <Button variant="outline" tone="ink" label={t('ui.numeric.decrease')} disabled={disabled || !canStep(value, -1, rules)} onClick={() => stepBy(-1)}>
            <Icon icon={Minus} />
          </Button>
        )}
        {input}
        {steppers && (
          <Button variant="outline" tone="ink" label={t('ui.numeric.increase')} disabled={disabled || !canStep(value, 1, rules)} onClick={() => stepBy(1)}>
            <Icon icon={Plus} />
          </Button>
        )}
      </div>
      {keypad && (
        <div className="tv-keypad" role="group" aria-label={t('ui.keypad.label')}>
          {KEYPAD_DIGITS.map((digit) => (
            <Button key={digit} variant="secondary" tone="ink" size="lg" disabled={disabled} onClick={() => type(value + digit)}>
              {digit}
            </Button>
          ))}
          <Button variant="secondary" tone="ink" size="lg" disabled={disabled || (decimals ?? 0) === 0} onClick={() => type(`${value},`)}>
            ,
          </Button>
          <Button variant="secondary" tone="ink" size="lg" disabled={disabled} onClick={() => type(`${value}0`)}>
            0
          </Button>
          <Button variant="secondary" tone="ink" size="lg" label={t('ui.keypad.backspace')} disabled={disabled || value === ''} onClick={() => onChange(value.slice(0, -1))}>
            <Icon icon={Delete} />
          </Button>
        </div>
      )}
    </div>
  );
}
