import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Text } from '../../components';
import { customerName } from '../customer-record.ts';
import { CustomerPickerDialog } from './CustomerPickerDialog';
import { useCustomerRecord } from './HeldBy';

interface CustomerChoiceFieldProps {
  readonly label: string;
  readonly hint?: string;
  readonly customerId: string | null;
  onChange(customerId: string | null): void;
  /** Offers to take the choice back, for a customer that is optional. */
  readonly clearable?: boolean;
  readonly error?: string;
  readonly testId: string;
}

/** A customer chosen with the picker: its name, the choice and, when optional, its removal. */
export function CustomerChoiceField({ label, hint, customerId, onChange, clearable = false, error, testId }: CustomerChoiceFieldProps) {
  const { t } = useTranslation();
  const [picking, setPicking] = useState(false);
  const record = useCustomerRecord(customerId);
  return (
    <Field label={label} hint={hint} error={error} composite>
      <HStack gap="sm">
        <span data-testid={testId}>
          <Text tone={customerId ? 'default' : 'muted'}>{customerId ? (record ? customerName(record) : '…') : t('customer_form.ticket_customer_none')}</Text>
        </span>
        <Button size="sm" variant="outline" onClick={() => setPicking(true)} testId={`${testId}-pick`}>
          {t(customerId ? 'customer_form.ticket_customer_change' : 'customer_form.ticket_customer_pick')}
        </Button>
        {clearable && customerId && (
          <Button size="sm" variant="ghost" onClick={() => onChange(null)} testId={`${testId}-remove`}>
            {t('customer_form.ticket_customer_remove')}
          </Button>
        )}
      </HStack>
      {picking && <CustomerPickerDialog onPick={(picked) => onChange(picked.id)} onClose={() => setPicking(false)} />}
    </Field>
  );
}
