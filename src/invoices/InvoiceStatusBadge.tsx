import { useTranslation } from 'react-i18next';
import { Badge } from '../components';
import type { InvoiceRecord } from './invoice-record.ts';
import { LIST_STATUS_TONES, PLATFORM_STATUS_TONES } from './invoice-texts.ts';

/** The shop's list status, or the platform's own status for a mirrored invoice. */
export function InvoiceStatusBadge({ invoice }: { invoice: Pick<InvoiceRecord, 'source' | 'status' | 'list_status'> }) {
  const { t } = useTranslation();
  if (invoice.source === 'platform' && invoice.status) {
    return <Badge tone={PLATFORM_STATUS_TONES[invoice.status]}>{t(`invoice.platform_status_${invoice.status}`)}</Badge>;
  }
  return <Badge tone={LIST_STATUS_TONES[invoice.list_status]}>{t(`invoice.status_${invoice.list_status}`)}</Badge>;
}
