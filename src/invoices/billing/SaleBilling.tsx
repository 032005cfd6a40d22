import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, DialogActions, HStack, Spinner, Text, VStack } from '../../components';
import { DrawerSection, useOpenRecord } from '../../journal/drawer/drawer-parts';
import type { SaleDrawerState } from '../../journal/drawer/drawer-slots.ts';
import { useSaleRecord, type SaleRecord } from '../../journal/drawer/sale-record.api.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { InvoiceChainStrip } from '../InvoiceChainStrip';
import { invoiceChainState, type InvoiceRecord } from '../invoice-record.ts';
import { useInvoice } from '../invoices.api.ts';
import { InvoiceRow } from './InvoiceRow';
import { IssueInvoiceButton } from './IssueInvoiceButton';
import { outdatedWarningKey } from './outdated.ts';
import { clearReissueError, startReissue, useReissueRun } from './reissue-runs.ts';
import { useEInvoicingWarning } from './sale-eligibility.ts';
import { useIssueInvoice } from './use-issue-invoice.ts';
import { EInvoicingConfirm } from './EInvoicingConfirm';

/** "FACTURATION" in the sale drawer: issue the sale's invoice, or show it with what can be done with it. */
export function SaleBilling({ state }: { state: SaleDrawerState }) {
  const { t } = useTranslation();
  const permitted = usePermissions().has('can_issue_invoice');
  const customerId = state.entry?.sale_customer_id ?? state.sale?.customer_id ?? null;
  const shown = permitted && customerId !== null;
  const live = useSaleRecord(state.saleId, shown);
  if (!shown) return null;
  const sale = live.data;
  return (
    <DrawerSection title={t('invoice.billing_title')} testId="sale-billing">
      {!sale ? <Spinner size="sm" /> : sale.invoice ? <IssuedInvoice sale={sale} invoiceId={sale.invoice.id} /> : <IssueInvoice sale={sale} />}
    </DrawerSection>
  );
}

function IssueInvoice({ sale }: { sale: SaleRecord }) {
  const issue = useIssueInvoice(sale.id, { warnEInvoicing: useEInvoicingWarning(sale) });
  return (
    <IssueInvoiceButton issue={issue} testId="sale-billing">
      {issue.confirming && <EInvoicingConfirm busy={issue.busy} onCancel={issue.cancel} onConfirm={() => issue.request(true)} />}
    </IssueInvoiceButton>
  );
}

function IssuedInvoice({ sale, invoiceId }: { sale: SaleRecord; invoiceId: string }) {
  const { t } = useTranslation();
  const openRecord = useOpenRecord();
  const record = useInvoice(invoiceId);
  const invoice = record.data;
  if (!invoice) return record.isError ? <Text tone="danger">{t('invoice.not_found')}</Text> : <Spinner size="sm" />;
  const chain = invoiceChainState(invoice);
  const warning = chain === 'cancelled' ? null : outdatedWarningKey(invoice.outdated_reasons);
  return (
    <VStack gap="sm" align="stretch">
      <InvoiceChainStrip invoice={invoice} onOpen={(node) => openRecord({ kind: 'invoice', id: node.id })} />
      {chain === 'cancelled' ? (
        <Callout tone="warning" testId="sale-billing-cancelled">
          {t('invoice.notice_cancelled', { number: invoice.cancelled_by_number })}
        </Callout>
      ) : (
        warning && (
          <Callout tone="warning" testId="sale-billing-outdated">
            {t(warning, { number: invoice.number })}
          </Callout>
        )
      )}
      <InvoiceRow invoice={invoice} />
      <Reissue saleId={sale.id} invoice={invoice} offer={chain === 'cancelled' ? 'replacement' : warning ? 'reissue' : null} />
    </VStack>
  );
}

/** "Remplacer la facture" for an outdated invoice (after its confirmation), or the replacement of a cancelled one. */
function Reissue({ saleId, invoice, offer }: { saleId: string; invoice: InvoiceRecord; offer: 'reissue' | 'replacement' | null }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const run = useReissueRun(saleId);
  const [asking, setAsking] = useState(false);
  const start = () => {
    setAsking(false);
    clearReissueError(saleId);
    void startReissue(client, saleId, invoice.id);
  };
  if (run?.step) {
    return (
      <div data-testid="sale-billing-step">
        <HStack gap="xs">
          <Spinner size="sm" />
          <Text size="caption">{t(`invoice.reissue_step_${run.step}`)}</Text>
        </HStack>
      </div>
    );
  }
  return (
    <VStack gap="xs" align="start">
      {offer && (
        <Button variant="outline" size="sm" onClick={offer === 'reissue' ? () => setAsking(true) : start} testId={`sale-billing-${offer}`}>
          {t(offer === 'reissue' ? 'invoice.reissue' : 'invoice.action_replacement')}
        </Button>
      )}
      {run?.errorKey && (
        <span data-testid="sale-billing-reissue-error">
          <Text size="caption" tone="danger">
            {t(run.errorKey)}
          </Text>
        </span>
      )}
      <Dialog
        open={asking}
        onClose={() => setAsking(false)}
        title={t('invoice.reissue')}
        testId="sale-billing-reissue-confirm"
        footer={<DialogActions cancelLabel={t('invoice.dialog_cancel')} onCancel={() => setAsking(false)} confirmLabel={t('invoice.reissue')} onConfirm={start} confirmTestId="sale-billing-reissue-go" />}
      >
        <Text>{t('invoice.reissue_confirm', { number: invoice.number })}</Text>
      </Dialog>
    </VStack>
  );
}

