import type { CustomerType } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { Building2, User } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useDebouncedValue } from '../../catalogue/list/use-debounced-value.ts';
import { Button, Callout, Dialog, HStack, Icon, Spinner, Text, TextInput } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { customerName, customerTypeOf, fetchRecentCustomers, searchCustomers, type CustomerRecord } from '../customer-record.ts';
import { CustomerFormDrawer } from '../form/CustomerFormDrawer';
import type { CustomerForm } from '../form/customer-form.logic.ts';
import { quickCreateForm } from '../form/quick-create.ts';
import './customer-picker.css';

export interface CustomerPickerProps {
  title?: string;
  onPick(record: CustomerRecord): void;
  onClose(): void;
}

const SEARCH_DEBOUNCE_MS = 250;

/** Finds a customer by name, e-mail or phone (the recent ones while nothing is typed), or creates one from what was typed. */
export function CustomerPicker({ title, onPick, onClose }: CustomerPickerProps) {
  const { t } = useTranslation();
  const { token } = useSession();
  const permissions = usePermissions();
  const [text, setText] = useState('');
  const [creating, setCreating] = useState<CustomerForm | null>(null);
  const search = useDebouncedValue(text.trim(), SEARCH_DEBOUNCE_MS);
  const recent = useQuery({ queryKey: queryKey('customersRecent', token), enabled: token !== null && search === '', queryFn: fetchRecentCustomers, retry: false });
  const found = useQuery({ queryKey: queryKey('customers', token, 'picker', search), enabled: token !== null && search !== '', queryFn: () => searchCustomers(search), retry: false });
  const shown = search === '' ? recent : found;
  const canCreate = permissions.has('can_edit_customers');
  const create = (type: CustomerType) => setCreating(quickCreateForm(text, type));

  if (creating) {
    return (
      <CustomerFormDrawer
        initial={creating}
        onClose={() => setCreating(null)}
        onSaved={(record) => {
          onPick(record);
          onClose();
        }}
      />
    );
  }

  return (
    <Dialog
      open
      width={560}
      onClose={onClose}
      title={title ?? t('customer_form.picker_title')}
      testId="customer-picker"
      footer={
        canCreate && (
          <HStack gap="sm" justify="end">
            <Button variant="outline" onClick={() => create('individual')} testId="customer-picker-create-individual">
              {t('customer_form.picker_create_individual')}
            </Button>
            <Button variant="outline" onClick={() => create('company')} testId="customer-picker-create-company">
              {t('customer_form.picker_create_company')}
            </Button>
          </HStack>
        )
      }
    >
      <div className="tv-customer-picker">
        <TextInput value={text} onChange={setText} placeholder={t('customer_form.picker_search')} aria-label={t('customer_form.picker_search')} autoFocus testId="customer-picker-search" />
        <Text tone="muted" size="caption">
          {t(search === '' ? 'customer_form.picker_recent' : 'customer_form.picker_results')}
        </Text>
        {shown.isError ? (
          <Callout tone="error">{t('customer_form.picker_failed')}</Callout>
        ) : shown.isPending ? (
          <Spinner />
        ) : shown.data.length === 0 ? (
          <Text tone="muted">{t('customer_form.picker_none')}</Text>
        ) : (
          <ul className="tv-customer-picker__list" data-testid="customer-picker-results">
            {shown.data.map((record) => (
              <li key={record.id}>
                <button
                  type="button"
                  className="tv-customer-picker__row"
                  onClick={() => {
                    onPick(record);
                    onClose();
                  }}
                  data-testid={`customer-pick-${record.id}`}
                >
                  <Icon icon={customerTypeOf(record) === 'company' ? Building2 : User} size={16} />
                  <span className="tv-customer-picker__name">{customerName(record)}</span>
                  <span className="tv-customer-picker__contact">{[record.email, record.phone].filter(Boolean).join(' · ')}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Dialog>
  );
}
