import { useLayoutEffect, useRef, type ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { playEffect } from '../motion';
import { ButtonToneContext } from './Button';
import { cx } from './cx';
import { Icon } from './Icon';
import { TONE_ICONS } from './tone-icons';

export type CalloutTone = 'info' | 'positive' | 'warning' | 'error' | 'training' | 'completed';

interface CalloutProps {
  tone?: CalloutTone;
  variant?: 'strip' | 'pill';
  /** The tone's icon by default; another icon, or none. */
  icon?: LucideIcon | false;
  action?: ReactNode;
  /** Shakes once when shown, to draw the eye. */
  attention?: boolean;
  testId?: string;
  children: ReactNode;
}

export function Callout({ tone = 'info', variant = 'strip', icon, action, attention, testId, children }: CalloutProps) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (attention && ref.current) playEffect(ref.current, 'shake');
  }, [attention]);
  const glyph = icon === false ? null : (icon ?? TONE_ICONS[tone]);
  return (
    <div
      ref={ref}
      role={tone === 'error' ? 'alert' : 'status'}
      data-testid={testId}
      className={cx('tv-callout', `tv-callout--${tone}`, `tv-callout--${variant}`)}
    >
      {glyph && <Icon icon={glyph} className="tv-callout__icon" />}
      <div className="tv-callout__body">{children}</div>
      {action && (
        <ButtonToneContext.Provider value="muted">
          <div className="tv-callout__action">{action}</div>
        </ButtonToneContext.Provider>
      )}
    </div>
  );
}
