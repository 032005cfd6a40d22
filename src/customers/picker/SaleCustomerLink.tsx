import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout } from '../../components';
import { keyFor } from '../../errors/code-table.ts';
import type { SaleDrawerState } from '../../journal/drawer/drawer-slots.ts';
import { CUSTOMER_LINK_REFUSALS, linkSaleCustomer } from '../../journal/drawer/sale-customer.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { CustomerPickerDialog } from './CustomerPickerDialog';

/** Links a recorded sale to a customer chosen with the picker; the sealed entry keeps what it sealed. */
export function SaleCustomerLink({ state, linked }: { state: SaleDrawerState; linked: boolean }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const permissions = usePermissions();
  const [picking, setPicking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  if (!permissions.has('can_sell') || !permissions.has('can_view_customers')) return null;

  const link = async (customerId: string) => {
    setBusy(true);
    setFailure(null);
    try {
      await linkSaleCustomer(state.saleId, customerId);
      await Promise.all([client.invalidateQueries({ queryKey: ['sale-detail'] }), client.invalidateQueries({ queryKey: ['journal'] }), client.invalidateQueries({ queryKey: ['customers'] })]);
    } catch (error) {
      setFailure(t(keyFor(CUSTOMER_LINK_REFUSALS, error)));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Button size="sm" variant="outline" onClick={() => setPicking(true)} disabled={busy} testId="sale-customer-link">
        {t(linked ? 'customer_form.sale_customer_change' : 'customer_form.sale_customer_link')}
      </Button>
      {failure && (
        <Callout tone="error" testId="sale-customer-link-error">
          {failure}
        </Callout>
      )}
      {picking && <CustomerPickerDialog onPick={(record) => void link(record.id)} onClose={() => setPicking(false)} />}
    </>
  );
}
