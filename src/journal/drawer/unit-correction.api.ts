import { useQuery } from '@tanstack/react-query';
import { pathPart } from '../../catalogue/products.api.ts';
import type { CodeTable } from '../../errors/code-table.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import type { SaleRecord } from './sale-record.api.ts';

export interface SellableUnit {
  id: string;
  identifier: string;
}

/** The article's (and variant's) units still offered for sale. */
export function useSellableUnits(productId: string, variantId: string | null, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('sellableUnits', token, productId, variantId),
    enabled: token !== null && enabled,
    queryFn: () => callService<SellableUnit[]>(`/tracked-items/sellable?${new URLSearchParams({ product_id: productId, ...(variantId ? { variant_id: variantId } : {}) })}`),
  });
}

export interface UnitCorrection {
  sale_line_unit_id: string;
  tracked_item_id: string;
}

export const correctSaleUnits = (saleId: string, corrections: readonly UnitCorrection[]) =>
  callService<SaleRecord>(`/sales/${pathPart(saleId)}/units`, { body: { corrections } });

/** The texts of the unit correction's refusals; anything else reads as the correction's failure. */
export const UNIT_CORRECTION_REFUSALS: CodeTable = {
  match: 'prefix',
  rows: [
    { code: 'UNIT_NOT_SELLABLE', key: 'journal.drawer_unit_error_not_sellable' },
    { code: 'UNIT_MISMATCH', key: 'journal.drawer_unit_error_mismatch' },
    { code: 'UNIT_SESSION_CLOSED', key: 'journal.drawer_unit_error_session_closed' },
  ],
  defaultKey: 'journal.drawer_unit_error_failed',
};
