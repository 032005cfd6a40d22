import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MoreHorizontal } from 'lucide-react';
import { Button, Callout, HStack, Icon, Spinner, Text, VStack } from '../components';
import { MenuItem, Popover } from '../list-view/Popover';
import { formatMoney } from '../money';
import { useRecordPanels } from '../shell/record-panels';
import { CreditNoteDialog } from './CreditNoteDialog';
import { canIssueCreditNote, canIssueReplacement, invoiceNotices } from './invoice-notices.ts';
import type { InvoiceRecord } from './invoice-record.ts';
import { customerNameOf, shortDate } from './invoice-texts.ts';
import { InvoiceEmailButton } from './InvoiceEmailButton';
import { InvoiceChainStrip } from './InvoiceChainStrip';
import { InvoicePanelFrame } from './InvoicePanelFrame';
import { InvoicePdf } from './InvoicePdf';
import { useInvoice } from './invoices.api.ts';
import { useInvoiceActions } from './use-invoice-actions.ts';
import { useInvoicePdfDownload } from './use-invoice-pdf-download.ts';
import './invoices.css';

interface InvoicePanelProps {
  id: string;
  /** Once loaded: the document's number, the panel's name. */
  onLoaded?(number: string): void;
}

/** One invoice or credit note: its place in the chain, its actions, its lines and its PDF. */
export function InvoicePanel({ id, onLoaded }: InvoicePanelProps) {
  const { t } = useTranslation();
  const read = useInvoice(id);
  const invoice = read.data;
  useEffect(() => {
    if (invoice) onLoaded?.(invoice.number);
  }, [invoice?.number]);
  if (read.isError) return <Callout tone="warning">{t('invoice.not_found')}</Callout>;
  if (!invoice) return <Spinner />;
  return <InvoiceBody invoice={invoice} />;
}

function InvoiceBody({ invoice }: { invoice: InvoiceRecord }) {
  const { t, i18n } = useTranslation();
  const panels = useRecordPanels();
  const openInvoice = (issued: { id: string }) => panels.open({ kind: 'invoice', id: issued.id });
  const actions = useInvoiceActions(invoice, openInvoice);
  const [confirming, setConfirming] = useState(false);
  const notices = invoiceNotices(invoice);
  const customer = customerNameOf(invoice) ?? t('invoice.customer_unknown');
  const noticeAction = (action: 'replacement' | 'credit_note') =>
    action === 'replacement' ? (
      <Button size="sm" variant="secondary" onClick={() => void actions.replacement()} disabled={actions.running !== null} testId="invoice-notice-replacement">
        {t('invoice.action_replacement')}
      </Button>
    ) : (
      <Button size="sm" variant="secondary" onClick={() => setConfirming(true)} disabled={actions.running !== null} testId="invoice-notice-credit-note">
        {t('invoice.action_credit_note')}
      </Button>
    );

  return (
    <InvoicePanelFrame
      invoice={invoice}
      testId="invoice-panel"
      actions={
        <HStack gap="sm" align="flex-start">
          <InvoiceEmailButton invoice={invoice} testId="invoice-email" />
          <InvoiceMenu invoice={invoice} onCreditNote={() => setConfirming(true)} onReplacement={() => void actions.replacement()} busy={actions.running !== null} />
        </HStack>
      }
    >
      <Text size="caption" tone="muted">
        {[t('invoice.issued_on', { date: shortDate(invoice.issued_at, i18n.language) }), customer].join(' · ')}
      </Text>
      <InvoiceChainStrip invoice={invoice} onOpen={openInvoice} />
      {notices.map((notice) => (
        <Callout key={notice.key} tone={notice.tone}>
          <VStack gap="sm" align="flex-start">
            <Text>{t(notice.key, notice.values)}</Text>
            {notice.action && noticeAction(notice.action)}
          </VStack>
        </Callout>
      ))}
      <InvoiceLines invoice={invoice} />
      <InvoicePdf invoice={invoice} onRegenerate={() => void actions.regeneratePdf()} regenerating={actions.running === 'pdf'} />
      {confirming && <CreditNoteDialog invoice={invoice} onConfirm={actions.creditNote} onClose={() => setConfirming(false)} />}
    </InvoicePanelFrame>
  );
}

function InvoiceMenu({ invoice, onCreditNote, onReplacement, busy }: { invoice: InvoiceRecord; onCreditNote(): void; onReplacement(): void; busy: boolean }) {
  const { t } = useTranslation();
  const downloadPdf = useInvoicePdfDownload(invoice);
  const creditNote = canIssueCreditNote(invoice);
  const replacement = canIssueReplacement(invoice);
  if (!invoice.pdf_url && !creditNote && !replacement) return null;
  return (
    <Popover button={{ variant: 'icon', label: t('invoice.actions'), children: <Icon icon={MoreHorizontal} />, testId: 'invoice-menu' }} kind="menu" label={t('invoice.actions')} align="end">
      {(close) => (
        <>
          {invoice.pdf_url && (
            <MenuItem onSelect={downloadPdf} close={close} testId="invoice-download">
              {t('invoice.action_download')}
            </MenuItem>
          )}
          {creditNote && !busy && (
            <MenuItem onSelect={onCreditNote} close={close} testId="invoice-credit-note">
              {t('invoice.action_credit_note')}
            </MenuItem>
          )}
          {replacement && !busy && (
            <MenuItem onSelect={onReplacement} close={close} testId="invoice-replacement">
              {t('invoice.action_replacement')}
            </MenuItem>
          )}
        </>
      )}
    </Popover>
  );
}

function InvoiceLines({ invoice }: { invoice: InvoiceRecord }) {
  const { t } = useTranslation();
  const lines = invoice.lines_snapshot ?? [];
  return (
    <table className="tv-invoice-panel__lines" data-testid="invoice-lines">
      <tbody>
        {lines.map((line, index) => (
          <tr key={index}>
            <td>{line.quantity} ×</td>
            <td>{line.product_name}</td>
            <td className="tv-invoice-panel__amount">{formatMoney(line.line_ttc_cents)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        {invoice.total_ht_cents !== undefined && (
          <tr>
            <td />
            <td>{t('invoice.total_ht')}</td>
            <td className="tv-invoice-panel__amount">{formatMoney(invoice.total_ht_cents)}</td>
          </tr>
        )}
        {invoice.total_vat_cents !== undefined && (
          <tr>
            <td />
            <td>{t('invoice.total_vat')}</td>
            <td className="tv-invoice-panel__amount">{formatMoney(invoice.total_vat_cents)}</td>
          </tr>
        )}
        <tr>
          <td />
          <th scope="row">{t('invoice.total_ttc')}</th>
          <td className="tv-invoice-panel__amount">
            <strong>{formatMoney(invoice.total_ttc_cents)}</strong>
          </td>
        </tr>
      </tfoot>
    </table>
  );
}
