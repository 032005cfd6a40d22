import { X } from 'lucide-react';
import { useSyncExternalStore, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../Button';
import { cx } from '../cx';
import { Icon } from '../Icon';
import { TONE_ICONS } from '../tone-icons';
import { currentToasts, dismissToast, pressToastAction, subscribeToasts } from './toast-store';

/** The toasts region, top right under the top bar; newest on top, never taking the focus. */
function ToastRegion() {
  const { t } = useTranslation();
  const toasts = useSyncExternalStore(subscribeToasts, currentToasts, currentToasts);
  return (
    <section className="tv-toasts" aria-label={t('ui.toasts.region')}>
      {[...toasts].reverse().map((toast) => (
        <div key={toast.id} role="status" aria-live="polite" data-testid={toast.testId} className={cx('tv-toast', `tv-toast--${toast.tone}`)}>
          <Icon icon={TONE_ICONS[toast.tone]} className="tv-toast__icon" />
          <span className="tv-toast__message">{toast.message}</span>
          {toast.action && (
            <Button variant="link" tone="ink" size="sm" onClick={() => pressToastAction(toast)}>
              {toast.action.label}
            </Button>
          )}
          <Button variant="icon" size="xs" tone="muted" label={t('common.close')} onClick={() => dismissToast(toast.id)}>
            <Icon icon={X} size={16} />
          </Button>
        </div>
      ))}
    </section>
  );
}

export function ToastProvider({ children }: { children: ReactNode }) {
  return (
    <>
      {children}
      <ToastRegion />
    </>
  );
}
