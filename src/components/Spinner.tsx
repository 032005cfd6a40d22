import { useTranslation } from 'react-i18next';
import { cx } from './cx';

interface SpinnerProps {
  /** What is loading; the kit's "loading" text by default. */
  label?: string;
  size?: 'sm' | 'md' | 'lg';
  /** Shows the label beside the spinner instead of only announcing it. */
  showLabel?: boolean;
}

export function Spinner({ label, size = 'md', showLabel = false }: SpinnerProps) {
  const { t } = useTranslation();
  const text = label ?? t('ui.spinner.loading');
  return (
    <span role="status" className={cx('tv-spinner', `tv-spinner--${size}`)} aria-label={showLabel ? undefined : text}>
      <span className="tv-spinner__ring" aria-hidden="true" />
      {showLabel && <span className="tv-spinner__label">{text}</span>}
    </span>
  );
}
