import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { customerName, fetchCustomer } from '../customer-record.ts';

/** The customer of an id, read once per screen. */
export function useCustomerQuery(customerId: string | null) {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customer', token, customerId), enabled: token !== null && customerId !== null, queryFn: () => fetchCustomer(customerId!), retry: false });
}

/** The customer of an id; null while it loads, when it cannot be read, or when there is no id. */
export const useCustomerRecord = (customerId: string | null) => useCustomerQuery(customerId).data ?? null;

/** The customer a card or a credit note is reserved to, named; nothing for a user who may not read customers. */
export function HeldBy({ customerId, testId }: { customerId: string; testId: string }) {
  const { t } = useTranslation();
  const read = useCustomerQuery(customerId);
  if (read.isError) return null;
  const record = read.data ?? null;
  const name = record ? customerName(record) : '';
  return (
    <span data-testid={testId}>
      <Text size="caption" tone="muted">
        {record?.status === 'anonymized' ? t('customer_form.held_by_anonymised') : t('customer_form.held_by', { name: name || '…' })}
      </Text>
    </span>
  );
}
