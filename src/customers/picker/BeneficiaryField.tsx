import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Text } from '../../components';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { customerName, fetchCustomer } from '../customer-record.ts';
import { CustomerPickerDialog } from './CustomerPickerDialog';

/** The customer a gift or a sample goes to, chosen with the picker. */
export function BeneficiaryField({ customerId, onChange, error }: { customerId: string | null; onChange(customerId: string): void; error?: string }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const [picking, setPicking] = useState(false);
  const record = useQuery({ queryKey: queryKey('customer', token, customerId), enabled: token !== null && customerId !== null, queryFn: () => fetchCustomer(customerId!), retry: false });
  return (
    <Field label={t('customer_form.beneficiary')} error={error} composite>
      <HStack gap="sm">
        <span data-testid="stock-adjust-beneficiary">
          <Text tone={customerId ? 'default' : 'muted'}>{customerId ? (record.data ? customerName(record.data) : '…') : t('customer_form.ticket_customer_none')}</Text>
        </span>
        <Button size="sm" variant="outline" onClick={() => setPicking(true)} testId="stock-adjust-beneficiary-pick">
          {t(customerId ? 'customer_form.ticket_customer_change' : 'customer_form.ticket_customer_pick')}
        </Button>
      </HStack>
      {picking && <CustomerPickerDialog onPick={(picked) => onChange(picked.id)} onClose={() => setPicking(false)} />}
    </Field>
  );
}
