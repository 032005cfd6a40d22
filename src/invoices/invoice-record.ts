// The invoice record and its chain state, as the shared core defines them, under the names this area uses.
export {
  INVOICE_LIST_STATUSES, invoiceChainState, isSupersededInvoice as isSuperseded,
  type InvoiceChainState, type InvoiceListStatus, type InvoiceRecord, type PlatformInvoiceStatus,
} from '@tarvo/caisse-core';
