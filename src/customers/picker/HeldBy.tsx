import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { customerName, fetchCustomer } from '../customer-record.ts';

/** The customer of an id, read once per screen; null while it loads, or when there is no id. */
export function useCustomerRecord(customerId: string | null) {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customer', token, customerId), enabled: token !== null && customerId !== null, queryFn: () => fetchCustomer(customerId!), retry: false }).data ?? null;
}

/** The customer a card or a credit note is reserved to, named. */
export function HeldBy({ customerId, testId }: { customerId: string; testId: string }) {
  const { t } = useTranslation();
  const record = useCustomerRecord(customerId);
  const name = record ? customerName(record) : '';
  return (
    <span data-testid={testId}>
      <Text size="caption" tone="muted">
        {record?.status === 'anonymized' ? t('customer_form.held_by_anonymised') : t('customer_form.held_by', { name: name || '…' })}
      </Text>
    </span>
  );
}
