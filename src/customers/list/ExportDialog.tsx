import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Dialog, DialogActions, Text, pushToast } from '../../components';
import { customersCsv } from '../customers.api.ts';
import { exportFailureKey, saveCustomerFile } from '../export-file.ts';
import { customerRequestOf, isFiltered, type CustomerListState } from './list-state.ts';

/** The list's export: what it covers, the consent option and the personal-data warning. */
export function ExportDialog({ state, onClose }: { state: CustomerListState; onClose(): void }) {
  const { t } = useTranslation();
  const [consentingOnly, setConsentingOnly] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const filters = customerRequestOf(state, state.search);

  const lines = [
    state.search.trim() && t('customer_sheet.scope_search', { value: state.search.trim() }),
    state.type !== 'all' && t('customer_sheet.scope_type', { value: t(`customer_sheet.type_${state.type}`) }),
    state.tag && t('customer_sheet.scope_tag', { value: state.tag }),
    state.segment && t('customer_sheet.scope_segment'),
    state.shop && t('customer_sheet.scope_shop'),
  ].filter((line): line is string => Boolean(line));

  const run = async () => {
    setBusy(true);
    setFailure(null);
    try {
      const name = await saveCustomerFile(() => customersCsv(filters, consentingOnly), true);
      pushToast({ message: t('customer_sheet.export_done', { name }), tone: 'positive' });
      onClose();
    } catch (error) {
      setFailure(t(exportFailureKey(error)));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open
      onClose={onClose}
      title={t('customer_sheet.export_title')}
      subtitle={t('customer_sheet.export_subtitle')}
      testId="customers-export-dialog"
      footer={
        <DialogActions
          cancelLabel={t('customer_sheet.cancel')}
          onCancel={onClose}
          confirmLabel={t('customer_sheet.export_confirm')}
          onConfirm={() => void run()}
          busy={busy}
          confirmTestId="customers-export-confirm"
        />
      }
    >
      {isFiltered(state) ? (
        <>
          <Text>{t('customer_sheet.scope_filtered')}</Text>
          <ul data-testid="customers-export-scope">
            {lines.map((line) => (
              <li key={line}>
                <Text>{line}</Text>
              </li>
            ))}
          </ul>
        </>
      ) : (
        <Text>{t('customer_sheet.scope_all')}</Text>
      )}
      <label>
        <input type="checkbox" checked={consentingOnly} onChange={(event) => setConsentingOnly(event.target.checked)} data-testid="customers-export-consenting" />{' '}
        {t('customer_sheet.export_consenting')}
      </label>
      <Callout tone="warning">{t('customer_sheet.export_warning')}</Callout>
      {failure && (
        <Callout tone="error" testId="customers-export-failed">
          {failure}
        </Callout>
      )}
    </Dialog>
  );
}
