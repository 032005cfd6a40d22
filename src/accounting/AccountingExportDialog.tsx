import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openAccountantSend } from '../accountant';
import { Button, Callout, Dialog, Field, HStack, RadioCards, Spinner, Text, VStack } from '../components';
import { useExportDelivery } from '../documents/use-export-delivery';
import { useEmailAvailable } from '../email/use-email-available';
import { dayInFigures } from '../i18n/dates.ts';
import { formatMoney } from '../money';
import { accountingExport, useExportFormats, useVentilation, ventilationCsv, type DayRange, type ExportFormatChoice, type Ventilation } from './accounting.api.ts';
import { useAccountNames } from './account-names.ts';
import { exportRefusalKey, exportRefused, formatLabelParts } from './export-texts.ts';
import { ReconciliationBlock } from './ReconciliationBlock';
import './accounting.css';

/** The accounting file of a period of sealed days, in the layout of the accountant's software. */
export function AccountingExportDialog({ days, onClose }: { days: DayRange; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const formats = useExportFormats();
  const ventilation = useVentilation(days);
  const delivery = useExportDelivery();
  const summary = useExportDelivery();
  const sendOffered = useEmailAvailable();
  const [format, setFormat] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [sendError, setSendError] = useState<string | null>(null);

  const refused = exportRefused(ventilation.data);
  const blocked = format === null || refused || !ventilation.isSuccess;
  const available = formats.data?.filter((entry) => entry.available) ?? [];
  const soon = formats.data?.filter((entry) => !entry.available) ?? [];

  const send = async () => {
    if (!format || sending) return;
    setSending(true);
    setSendError(null);
    try {
      const { name, blob } = await accountingExport(days, format);
      openAccountantSend({ file: { name, blob } });
    } catch (error) {
      setSendError(error instanceof Error ? error.message : '');
    } finally {
      setSending(false);
    }
  };
  const refusal = delivery.error ?? sendError;

  return (
    <Dialog
      open
      width={680}
      onClose={onClose}
      title={t('accounting.export_title')}
      subtitle={t('accounting.export_subtitle')}
      testId="accounting-export"
      footer={
        <HStack gap="sm" justify="flex-end" align="center">
          {format === null && (
            <Text size="caption" tone="muted">
              {t('accounting.export_choose')}
            </Text>
          )}
          <Button variant="ghost" onClick={onClose}>
            {t('accounting.export_close')}
          </Button>
          {sendOffered && (
            <Button variant="secondary" disabled={blocked || sending} onClick={() => void send()} testId="accounting-export-send">
              {t('accounting.export_send')}
            </Button>
          )}
          <Button
            disabled={blocked || delivery.busy}
            onClick={() => format && void delivery.deliver(() => accountingExport(days, format).then(({ name, blob }) => ({ name, file: blob })))}
            testId="accounting-export-download"
          >
            {t('accounting.export_download')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        <Text tone="muted">{t('accounting.export_period', { from: dayInFigures(days.from_day, i18n.language), to: dayInFigures(days.to_day, i18n.language) })}</Text>
        <Field label={t('accounting.export_software')} composite>
          {formats.isPending && <Spinner />}
          {formats.isError && <Callout tone="error">{t('accounting.formats_failed')}</Callout>}
          {formats.isSuccess && <FormatChoices available={available} value={format} onChange={setFormat} />}
          {soon.length > 0 && (
            <span data-testid="accounting-export-soon">
              <Text size="caption" tone="muted">
                {t('accounting.export_soon', { names: soon.map((entry) => formatLabelParts(entry.label).name).join(', ') })}
              </Text>
            </span>
          )}
        </Field>
        {ventilation.isPending && <Spinner />}
        {ventilation.isError && <Callout tone="error">{t('accounting.ventilation_failed')}</Callout>}
        {ventilation.isSuccess && (
          <>
            <VentilationSummary ventilation={ventilation.data} />
            <HStack gap="sm" align="center">
              <Button
                size="sm"
                variant="link"
                disabled={summary.busy}
                onClick={() => void summary.deliver(() => ventilationCsv(days).then(({ name, blob }) => ({ name, file: blob })))}
                testId="accounting-export-summary"
              >
                {t('accounting.export_summary_download')}
              </Button>
              {summary.error !== null && (
                <Text size="caption" tone="danger">
                  {t('accounting.refusal_failed')}
                </Text>
              )}
            </HStack>
            <ReconciliationBlock ventilation={ventilation.data} />
          </>
        )}
        {refusal !== null && (
          <Callout tone="error" testId="accounting-export-refusal">
            {t(exportRefusalKey(refusal))}
          </Callout>
        )}
      </VStack>
    </Dialog>
  );
}

function FormatChoices({ available, value, onChange }: { available: readonly ExportFormatChoice[]; value: string | null; onChange: (id: string) => void }) {
  const { t } = useTranslation();
  return (
    <RadioCards
      label={t('accounting.export_software')}
      value={value}
      onChange={onChange}
      options={available.map((entry) => {
        const { name, note } = formatLabelParts(entry.label);
        return { value: entry.id, label: name, hint: note ?? undefined, testId: `accounting-format-${entry.id}` };
      })}
    />
  );
}

/** One line per account, rate and treatment, with the period's total. */
function VentilationSummary({ ventilation }: { ventilation: Ventilation }) {
  const { t } = useTranslation();
  const names = useAccountNames();
  const rowText = (row: Ventilation['rows'][number]) =>
    [
      row.account,
      names.accountName(row.account),
      row.vat_scheme === 'margin' ? t('journal.z_vat_margin', { rate: names.rate(row.vat_rate) }) : names.rate(row.vat_rate),
      ...(row.vat_treatment && row.vat_treatment !== 'standard' ? [t('accounting.export_exempt'), names.treatment(row.vat_treatment)] : []),
    ]
      .filter(Boolean)
      .join(' · ');
  return (
    <table className="tv-accounting__summary" data-testid="accounting-summary">
      <tbody>
        {ventilation.rows.map((row) => (
          <tr key={`${row.account}|${row.vat_rate}|${row.vat_scheme ?? ''}|${row.vat_treatment ?? ''}`} data-testid="accounting-summary-row">
            <td>{rowText(row)}</td>
            <td>{formatMoney(row.ttc_cents)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td>{t('accounting.export_total')}</td>
          <td data-testid="accounting-summary-total">{formatMoney(ventilation.revenue_ttc_cents)}</td>
        </tr>
        {ventilation.refunds_ttc_cents !== 0 && (
          <tr className="tv-accounting__refunds">
            <td>{t('accounting.export_refunds')}</td>
            <td>{formatMoney(ventilation.refunds_ttc_cents)}</td>
          </tr>
        )}
      </tfoot>
    </table>
  );
}
