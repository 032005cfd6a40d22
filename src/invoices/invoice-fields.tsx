import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { Button, Text } from '../components';
import type { Field } from '../list-view/columns.ts';
import { formatMoney } from '../money';
import type { RecordRef } from '../navigation/records.ts';
import { isSuperseded, type InvoiceRecord } from './invoice-record.ts';
import type { InvoiceSortField } from './invoice-query.ts';
import { customerNameOf, shortDate, signedTotal } from './invoice-texts.ts';
import { InvoiceStatusBadge } from './InvoiceStatusBadge';

/** The list's columns that sort, by the service's sort field. */
export const SORT_OF_COLUMN: Readonly<Record<string, InvoiceSortField>> = { number: 'number', date: 'date', customer: 'customer', total: 'amount', status: 'status' };
export const COLUMN_OF_SORT = Object.fromEntries(Object.entries(SORT_OF_COLUMN).map(([column, sort]) => [sort, column])) as Record<InvoiceSortField, string>;

interface FieldContext {
  t: TFunction;
  language: string;
  /** The operator column shows only when the page's facets name several operators. */
  severalOperators: boolean;
  open(ref: RecordRef): void;
}

const muted = (invoice: InvoiceRecord, text: string) => (isSuperseded(invoice) ? <Text tone="muted">{text}</Text> : <Text>{text}</Text>);

/** A link in a cell opens its own record, not the row's. */
const OwnPress = ({ children }: { children: ReactNode }) => <span onClick={(event) => event.stopPropagation()}>{children}</span>;

function Origin({ invoice, t, open }: { invoice: InvoiceRecord } & Pick<FieldContext, 't' | 'open'>) {
  if (invoice.source === 'platform') return <Text tone="muted">{t('invoice.origin_platform')}</Text>;
  if (invoice.sale_id) {
    const saleId = invoice.sale_id;
    return (
      <OwnPress>
        <Button variant="link" size="sm" onClick={() => open({ kind: 'sale', id: saleId })} testId="invoice-origin-sale">
          {invoice.sale_receipt_number ?? t('invoice.origin_sale')}
        </Button>
      </OwnPress>
    );
  }
  if (invoice.booking_payment) {
    const entryId = invoice.booking_payment.journal_entry_id;
    return (
      <OwnPress>
        <Button variant="link" size="sm" onClick={() => open({ kind: 'entry', id: entryId })} testId="invoice-origin-booking">
          {t('invoice.origin_booking_payment')}
        </Button>
      </OwnPress>
    );
  }
  return <Text tone="muted">—</Text>;
}

function emailState(invoice: InvoiceRecord, t: TFunction, language: string): string {
  if (!invoice.last_email_status) return '—';
  const state = t(`invoice.email_${invoice.last_email_status}`);
  return invoice.last_email_sent_at ? `${state} · ${shortDate(invoice.last_email_sent_at, language)}` : state;
}

export function invoiceFields({ t, language, severalOperators, open }: FieldContext): Field<InvoiceRecord>[] {
  return [
    { id: 'number', label: t('invoice.col_number'), type: 'id', value: (row) => row.number, render: (row) => muted(row, row.number), required: true, priority: 1, width: 130, sortable: true },
    { id: 'date', label: t('invoice.col_date'), type: 'date', value: (row) => row.issued_at, render: (row) => shortDate(row.issued_at, language), defaultVisible: true, priority: 1, width: 90, sortable: true },
    {
      id: 'customer', label: t('invoice.col_customer'), type: 'person', value: (row) => customerNameOf(row),
      render: (row) => customerNameOf(row) ?? <Text tone="muted">{t('invoice.customer_unknown')}</Text>, required: true, priority: 1, width: 'flex', sortable: true,
    },
    { id: 'origin', label: t('invoice.col_origin'), type: 'text', value: (row) => row.sale_receipt_number ?? row.source, render: (row) => <Origin invoice={row} t={t} open={open} />, defaultVisible: true, priority: 1, width: 120 },
    {
      id: 'operator', label: t('invoice.col_operator'), type: 'person', value: (row) => [row.operator_first_name, row.operator_last_name].filter(Boolean).join(' '),
      defaultVisible: true, allowed: severalOperators, priority: 3, width: 130,
    },
    {
      id: 'total', label: t('invoice.col_total'), type: 'money', value: signedTotal, render: (row) => muted(row, formatMoney(signedTotal(row))),
      required: true, priority: 1, width: 100, align: 'end', sortable: true,
    },
    { id: 'email', label: t('invoice.col_email'), type: 'text', value: (row) => row.last_email_status, render: (row) => emailState(row, t, language), defaultVisible: true, priority: 1, width: 130 },
    { id: 'status', label: t('invoice.col_status'), type: 'status', value: (row) => row.list_status, render: (row) => <InvoiceStatusBadge invoice={row} />, required: true, priority: 1, width: 130, sortable: true },
  ];
}
