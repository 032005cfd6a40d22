import type { ReactNode } from 'react';
import { cx } from './cx';

export type BadgeTone = 'neutral' | 'success' | 'warning' | 'danger' | 'info' | 'brand' | 'training';

interface BadgeProps {
  tone?: BadgeTone;
  /** A small round mark before the text. */
  dot?: boolean;
  testId?: string;
  children: ReactNode;
}

export function Badge({ tone = 'neutral', dot, testId, children }: BadgeProps) {
  return (
    <span data-testid={testId} className={cx('tv-badge', `tv-badge--${tone}`)}>
      {dot && <span className="tv-badge__dot" aria-hidden="true" />}
      {children}
    </span>
  );
}
