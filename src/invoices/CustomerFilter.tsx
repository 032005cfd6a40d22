import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Text, TextInput } from '../components';
import { Popover } from '../list-view/Popover';

interface CustomerFilterProps {
  customers: readonly { id: string; name: string }[];
  /** The service listed only the first customers of the period. */
  truncated: boolean;
  chosen: string;
  onChange(id: string): void;
}

/** The customer filter: a button naming the chosen customer and a searchable list of the period's customers. */
export function CustomerFilter({ customers, truncated, chosen, onChange }: CustomerFilterProps) {
  const { t, i18n } = useTranslation();
  const [typed, setTyped] = useState('');
  const needle = typed.trim().toLocaleLowerCase(i18n.language);
  const shown = needle ? customers.filter((customer) => customer.name.toLocaleLowerCase(i18n.language).includes(needle)) : customers;
  const label = customers.find((customer) => customer.id === chosen)?.name ?? t('invoice.customer_all');
  return (
    <Popover button={{ children: label, variant: 'outline', size: 'sm', testId: 'invoices-customer' }} kind="dialog" label={t('invoice.filter_customer')}>
      {(close) => {
        const pick = (id: string) => {
          onChange(id);
          close();
        };
        return (
          <div className="tv-invoices__customers" data-testid="invoices-customer-panel">
            <TextInput size="sm" value={typed} onChange={setTyped} placeholder={t('invoice.customer_search')} testId="invoices-customer-search" />
            <Button variant="ghost" size="sm" onClick={() => pick('')} testId="invoices-customer-any">
              {t('invoice.customer_all')}
            </Button>
            {shown.map((customer) => (
              <Button key={customer.id} variant="ghost" size="sm" onClick={() => pick(customer.id)} testId={`invoices-customer-${customer.id}`}>
                {customer.name}
              </Button>
            ))}
            {truncated && (
              <Text size="caption" tone="muted">
                {t('invoice.customers_truncated')}
              </Text>
            )}
          </div>
        );
      }}
    </Popover>
  );
}
