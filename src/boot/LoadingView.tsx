import { useTranslation } from 'react-i18next';
import { Spinner } from '../components';

export function LoadingView() {
  const { t } = useTranslation();
  return (
    <div className="tv-loading-view">
      <Spinner size="lg" label={t('legal.loading')} showLabel />
    </div>
  );
}
