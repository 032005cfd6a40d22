import { X } from 'lucide-react';
import { useId, useRef, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { layer as layers } from '../../theme';
import { Button } from '../Button';
import { cx } from '../cx';
import { Icon } from '../Icon';
import { focusableIn, useOverlay } from './useOverlay';

export interface OverlayFrameProps {
  onClose: () => void;
  title: ReactNode;
  subtitle?: ReactNode;
  /** Escape and a press on the backdrop close it; true unless the overlay asks for a choice. */
  dismissible?: boolean;
  showClose?: boolean;
  footer?: ReactNode;
  testId?: string;
  children?: ReactNode;
}

interface FrameLook {
  kind: 'dialog' | 'drawer';
  layer: keyof typeof layers;
  panelStyle?: CSSProperties;
}

/** What dialogs and drawers share: portal, layer, backdrop, stack, focus and names. */
export function OverlayFrame({
  kind,
  layer,
  panelStyle,
  onClose,
  title,
  subtitle,
  dismissible = true,
  showClose = false,
  footer,
  testId,
  children,
}: OverlayFrameProps & FrameLook) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  const id = useId();
  const covered = useOverlay({ panel, dismissible, onClose });

  // Tab stays inside the overlay.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || !panel.current) return;
    const focusable = focusableIn(panel.current);
    const first = focusable[0];
    const last = focusable.at(-1);
    if (!first || !last) {
      event.preventDefault();
    } else if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className={cx('tv-overlay', `tv-overlay--${kind}`, covered && 'tv-overlay--covered')}
      style={{ zIndex: layers[layer] }}
      inert={covered}
      aria-hidden={covered || undefined}
    >
      <div className="tv-overlay__scrim" onClick={dismissible ? onClose : undefined} />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={subtitle ? `${id}-subtitle` : undefined}
        tabIndex={-1}
        data-testid={testId}
        className={`tv-${kind}`}
        style={panelStyle}
        onKeyDown={onKeyDown}
      >
        <header className={`tv-${kind}__header`}>
          <div className={`tv-${kind}__titles`}>
            <h2 id={`${id}-title`} className={`tv-${kind}__title`}>
              {title}
            </h2>
            {subtitle && (
              <p id={`${id}-subtitle`} className={`tv-${kind}__subtitle`}>
                {subtitle}
              </p>
            )}
          </div>
          {showClose && dismissible && (
            <Button variant="icon" size="sm" label={t('common.close')} onClick={onClose} data-overlay-close="">
              <Icon icon={X} />
            </Button>
          )}
        </header>
        {children && <div className={`tv-${kind}__body`}>{children}</div>}
        {footer && <footer className={`tv-${kind}__footer`}>{footer}</footer>}
      </div>
    </div>,
    document.body,
  );
}
