import type { ElementType, ReactNode } from 'react';
import { cx } from './cx';

export type TextSize = 'caption' | 'body' | 'md' | 'section' | 'title' | 'hero';
export type TextTone = 'default' | 'muted' | 'brand' | 'success' | 'warning' | 'danger' | 'info' | 'inverse' | 'training';
export type TextWeight = 'regular' | 'medium' | 'semibold' | 'bold';

interface TextProps {
  size?: TextSize;
  tone?: TextTone;
  weight?: TextWeight;
  /** One line, cut with an ellipsis. */
  truncate?: boolean;
  mono?: boolean;
  as?: ElementType;
  id?: string;
  className?: string;
  children?: ReactNode;
}

export function Text({ size = 'body', tone = 'default', weight, truncate, mono, as: Element = 'span', id, className, children }: TextProps) {
  return (
    <Element
      id={id}
      className={cx(
        'tv-text',
        `tv-text--${size}`,
        `tv-text--tone-${tone}`,
        weight && `tv-text--${weight}`,
        truncate && 'tv-text--truncate',
        mono && 'tv-text--mono',
        className,
      )}
    >
      {children}
    </Element>
  );
}
