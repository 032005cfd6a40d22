import { useTranslation } from 'react-i18next';
import { Button, Text } from '../components';

/** Previous and next around "page n of m"; nothing when everything fits on one page. */
export function Pager({ page, pages, onPage, testId }: { page: number; pages: number; onPage(page: number): void; testId?: string }) {
  const { t } = useTranslation();
  if (pages <= 1) return null;
  return (
    <div className="tv-customers__pages" data-testid={testId}>
      <Button size="sm" variant="secondary" disabled={page <= 1} onClick={() => onPage(page - 1)} testId={testId && `${testId}-previous`}>
        {t('customer_sheet.previous')}
      </Button>
      <Text tone="muted">{t('customer_sheet.page_of', { page, pages })}</Text>
      <Button size="sm" variant="secondary" disabled={page >= pages} onClick={() => onPage(page + 1)} testId={testId && `${testId}-next`}>
        {t('customer_sheet.next')}
      </Button>
    </div>
  );
}
