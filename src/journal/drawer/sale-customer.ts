import { pathPart } from '../../catalogue/products.api.ts';
import type { CodeTable } from '../../errors/code-table.ts';
import { callService } from '../../services/remote-call.ts';
import type { SaleRecord } from './sale-record.api.ts';

/** Links the sale to a customer of the shop; the sealed entry does not change. */
export const linkSaleCustomer = (saleId: string, customerId: string) => callService<SaleRecord>(`/sales/${pathPart(saleId)}/customer`, { method: 'PATCH', body: { customer_id: customerId } });

/** The texts of a refused customer link; any other refusal reads as the link's failure. */
export const CUSTOMER_LINK_REFUSALS: CodeTable = {
  match: 'prefix',
  rows: [
    { code: 'SALE_CUSTOMER_INVOICED', key: 'journal.drawer_customer_error_sale_customer_invoiced' },
    { code: 'CUSTOMER_NOT_FOUND', key: 'journal.drawer_customer_error_customer_not_found' },
  ],
  defaultKey: 'journal.drawer_customer_error_sale_customer_link_failed',
};
