import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useRecordPanels } from '../shell/record-panels';

/** A sale the journal opens on joins the recent pages, found again there by its receipt number. */
export function useRecentSale(sale: { id: string; receiptNumber: string } | null) {
  const { t } = useTranslation();
  const panels = useRecordPanels();
  const id = sale?.id;
  const receiptNumber = sale?.receiptNumber;
  useEffect(() => {
    if (id && receiptNumber) panels.setLabel({ kind: 'sale', id }, t('journal.recent_sale', { number: receiptNumber }), receiptNumber);
  }, [id, receiptNumber, panels, t]);
}
