import { partLoader } from '../navigation/screen-modules.ts';
import { onDemandBody } from '../shell/on-demand-body';
import type { RecordPanelBodies } from '../shell/record-panels';

// Fetched with their texts when a panel first shows an invoice, not with the frame.
const bodies = partLoader('invoiceRecords', 'the invoice records', () => import('./record-panel-bodies'));

export const invoiceRecordBodies: RecordPanelBodies = {
  invoice: onDemandBody(async () => (await bodies()).InvoiceRecordPanel),
  platform_invoice: onDemandBody(async () => (await bodies()).PlatformInvoiceRecordPanel),
};
