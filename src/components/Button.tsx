import { createContext, useContext, type ButtonHTMLAttributes, type ReactNode, type Ref } from 'react';
import { cx } from './cx';

export type ButtonVariant = 'primary' | 'secondary' | 'outline' | 'accent' | 'soft' | 'ghost' | 'link' | 'icon';
export type ButtonTone = 'brand' | 'ink' | 'muted' | 'negative' | 'warning' | 'training';
export type ButtonSize = 'xs' | 'sm' | 'md' | 'lg';

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'disabled'> {
  variant?: ButtonVariant;
  tone?: ButtonTone;
  size?: ButtonSize;
  /** Inert: no press reaches the handler. */
  disabled?: boolean;
  /** Looks and is announced disabled, but still receives the press so the screen can say why. */
  softDisabled?: boolean;
  fullWidth?: boolean;
  pressed?: boolean;
  expanded?: boolean;
  onDark?: boolean;
  /** Accessible name and tooltip; required for icon buttons. */
  label?: string;
  testId?: string;
  ref?: Ref<HTMLButtonElement>;
  children?: ReactNode;
}

/** Widgets that change the default tone of the buttons inside them (a callout mutes them). */
export const ButtonToneContext = createContext<ButtonTone | null>(null);

function defaultTone(variant: ButtonVariant, inherited: ButtonTone | null): ButtonTone {
  if (inherited) return inherited;
  if (variant === 'link' || variant === 'ghost') return 'muted';
  if (variant === 'icon') return 'ink';
  return 'brand';
}

export function Button({
  variant = 'primary',
  tone,
  size = 'md',
  disabled = false,
  softDisabled = false,
  fullWidth = false,
  pressed,
  expanded,
  onDark = false,
  label,
  'aria-label': ariaLabel,
  testId,
  type = 'button',
  className,
  children,
  ...rest
}: ButtonProps) {
  const inherited = useContext(ButtonToneContext);
  const resolvedTone = tone ?? defaultTone(variant, inherited);
  return (
    <button
      {...rest}
      type={type}
      disabled={disabled}
      aria-disabled={softDisabled || undefined}
      aria-pressed={pressed}
      aria-expanded={expanded}
      aria-label={label ?? ariaLabel}
      title={label}
      data-testid={testId}
      className={cx(
        'tv-button',
        `tv-button--${variant}`,
        `tv-button--tone-${resolvedTone}`,
        `tv-button--${size}`,
        fullWidth && 'tv-button--full',
        onDark && 'tv-button--on-dark',
        softDisabled && 'tv-button--soft-disabled',
        className,
      )}
    >
      {children}
    </button>
  );
}
