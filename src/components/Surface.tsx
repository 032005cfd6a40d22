import type { ReactNode } from 'react';
import { cx } from './cx';

export type SurfaceTone = 'default' | 'subtle' | 'brand' | 'training' | 'success' | 'warning' | 'danger' | 'info';

interface SurfaceProps {
  tone?: SurfaceTone;
  /** Resting card, raised panel. */
  elevation?: 'none' | 'card' | 'raised';
  padded?: boolean;
  className?: string;
  testId?: string;
  children?: ReactNode;
}

export function Surface({ tone = 'default', elevation = 'none', padded = true, className, testId, children }: SurfaceProps) {
  return (
    <div
      data-testid={testId}
      className={cx('tv-surface', `tv-surface--${tone}`, `tv-surface--elevation-${elevation}`, padded && 'tv-surface--padded', className)}
    >
      {children}
    </div>
  );
}

/** A bordered panel resting on the page. */
export function Card(props: Omit<SurfaceProps, 'elevation'>) {
  return <Surface elevation="card" {...props} className={cx('tv-card', props.className)} />;
}
