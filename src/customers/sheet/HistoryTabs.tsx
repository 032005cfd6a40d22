import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Card, Field, Segmented, Select, Spinner, Text } from '../../components';
import { PERIOD_PRESETS } from '../../list-view/period.ts';
import { PeriodPicker } from '../../list-view/PeriodPicker';
import { formatMoney } from '../../money/money.ts';
import { useRecordPanels } from '../../shell/record-panels';
import { Pager } from '../Pager';
import { HISTORY_PAGE_SIZE, useCustomerHoldings, useCustomerSales, type BookingRow, type HistoryRows, type HoldingRow, type SaleRow } from '../customers.api.ts';
import { HISTORY_ORDERS, HISTORY_TABS, HOLDING_LISTS, holdingsPage, orderOf, periodOf, START_CONTROLS, type HistoryTab, type TabControls } from './history.ts';

interface Column<Row> {
  readonly head: string;
  cell(row: Row): ReactNode;
  readonly money?: boolean;
}

function HistoryTable<Row extends { readonly id: string }>({ columns, rows, onOpen }: { columns: readonly Column<Row>[]; rows: readonly Row[]; onOpen?(row: Row): void }) {
  return (
    <table className="tv-customer-sheet__history" data-testid="customer-history-table">
      <thead>
        <tr>
          {columns.map((column) => (
            <th key={column.head} className={column.money ? 'tv-customer-sheet__money' : undefined}>
              {column.head}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.id} data-openable={onOpen ? '' : undefined} onClick={onOpen ? () => onOpen(row) : undefined} data-testid="customer-history-row">
            {columns.map((column) => (
              <td key={column.head} className={column.money ? 'tv-customer-sheet__money' : undefined}>
                {column.cell(row)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

function useColumns() {
  const { t, i18n } = useTranslation();
  const day = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short' });
  const dayOf = (at: string | null | undefined) => (at ? day.format(new Date(at)) : '');
  const purchases: Column<SaleRow>[] = [
    { head: t('customer_sheet.col_date'), cell: (row) => dayOf(row.created_at) },
    { head: t('customer_sheet.col_receipt'), cell: (row) => row.receipt_number },
    { head: t('customer_sheet.col_shop'), cell: (row) => row.establishment_name ?? '' },
    { head: t('customer_sheet.col_invoice'), cell: (row) => row.invoice?.number ?? row.invoice_number ?? t('customer_sheet.not_billed') },
    { head: t('customer_sheet.col_total'), cell: (row) => formatMoney(row.total_ttc_cents), money: true },
  ];
  const bookings: Column<BookingRow>[] = [
    { head: t('customer_sheet.col_date'), cell: (row) => dayOf(row.starts_at) },
    { head: t('customer_sheet.col_reference'), cell: (row) => row.reference },
    { head: t('customer_sheet.col_shop'), cell: (row) => row.establishment_name ?? '' },
    { head: t('customer_sheet.col_total'), cell: (row) => formatMoney(row.total_ttc_cents), money: true },
  ];
  const holdings: Column<HoldingRow>[] = [
    { head: t('customer_sheet.col_date'), cell: (row) => dayOf(textOf(row.issued_at) || textOf(row.created_at)) },
    { head: t('customer_sheet.col_reference'), cell: (row) => textOf(row.code) || textOf(row.reference) || textOf(row.label) },
    { head: t('customer_sheet.col_status'), cell: (row) => textOf(row.status) },
    {
      head: t('customer_sheet.col_amount'),
      cell: (row) => {
        const amount = row.balance_cents ?? row.total_ttc_cents;
        return typeof amount === 'number' ? formatMoney(amount) : '';
      },
      money: true,
    },
  ];
  return { purchases, bookings, holdings };
}

function HistoryFailed() {
  const { t } = useTranslation();
  return (
    <span data-testid="customer-history-failed">
      <Text tone="danger">{t('customer_sheet.history_failed')}</Text>
    </span>
  );
}

interface SalesTabProps<Kind extends keyof HistoryRows> {
  customerId: string;
  kind: Kind;
  columns: readonly Column<HistoryRows[Kind]>[];
  onOpen?(row: HistoryRows[Kind]): void;
  controls: TabControls;
  onPage(page: number): void;
}

function SalesTab<Kind extends keyof HistoryRows>({ customerId, kind, columns, onOpen, controls, onPage }: SalesTabProps<Kind>) {
  const { t } = useTranslation();
  const read = useCustomerSales(customerId, kind, periodOf(controls.range), orderOf(controls), controls.page);
  if (read.isError) return <HistoryFailed />;
  if (!read.data) return <Spinner />;
  if (read.data.rows.length === 0) return <Text tone="muted">{t('customer_sheet.history_empty')}</Text>;
  return (
    <>
      <HistoryTable columns={columns} rows={read.data.rows} onOpen={onOpen} />
      <Pager page={controls.page} pages={Math.ceil(read.data.total / HISTORY_PAGE_SIZE)} onPage={onPage} />
    </>
  );
}

function HoldingsTab({ customerId, tab, columns, controls, onPage }: { customerId: string; tab: keyof typeof HOLDING_LISTS; columns: readonly Column<HoldingRow>[]; controls: TabControls; onPage(page: number): void }) {
  const { t } = useTranslation();
  const read = useCustomerHoldings(customerId, HOLDING_LISTS[tab]);
  if (read.isError) return <HistoryFailed />;
  if (!read.data) return <Spinner />;
  const page = holdingsPage(read.data.items, controls);
  if (page.rows.length === 0) return <Text tone="muted">{t('customer_sheet.history_empty')}</Text>;
  return (
    <>
      <HistoryTable columns={columns} rows={page.rows} />
      <Pager page={controls.page} pages={Math.ceil(page.total / HISTORY_PAGE_SIZE)} onPage={onPage} />
    </>
  );
}

/** Purchases, bookings, equipment, quotes and vouchers; each tab keeps its own period, sort and page. */
export function HistoryTabs({ customerId }: { customerId: string }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<HistoryTab>('purchases');
  const [byTab, setByTab] = useState<Partial<Record<HistoryTab, TabControls>>>({});
  const controls = byTab[tab] ?? START_CONTROLS;
  const change = (patch: Partial<TabControls>) => setByTab((current) => ({ ...current, [tab]: { ...controls, page: 1, ...patch } }));
  const onPage = (page: number) => change({ page });
  const panels = useRecordPanels();
  const columns = useColumns();
  return (
    <Card>
      <div className="tv-customer-sheet__tabs">
        <Segmented
          size="sm"
          label={t('customer_sheet.history_title')}
          value={tab}
          onChange={setTab}
          options={HISTORY_TABS.map((value) => ({ value, label: t(`customer_sheet.tab_${value}`), testId: `customer-tab-${value}` }))}
        />
        <Field label={t('customer_sheet.history_period')} composite width="sm">
          <PeriodPicker key={tab} initial="all-time" presets={PERIOD_PRESETS} value={controls.range} onChange={(range) => change({ range })} />
        </Field>
        <Field label={t('customer_sheet.history_sort')} width="sm">
          <Select
            size="sm"
            value={controls.orderId}
            onChange={(orderId) => change({ orderId })}
            options={HISTORY_ORDERS.map((entry) => ({ value: entry.id, label: t(`customer_sheet.sort_${entry.id}`) }))}
            testId="customer-history-sort"
          />
        </Field>
      </div>
      {tab === 'purchases' ? (
        <SalesTab key={tab} customerId={customerId} kind="purchases" columns={columns.purchases} onOpen={(row) => panels.open({ kind: 'sale', id: row.id })} controls={controls} onPage={onPage} />
      ) : tab === 'bookings' ? (
        <SalesTab key={tab} customerId={customerId} kind="bookings" columns={columns.bookings} controls={controls} onPage={onPage} />
      ) : (
        <HoldingsTab key={tab} customerId={customerId} tab={tab} columns={columns.holdings} controls={controls} onPage={onPage} />
      )}
    </Card>
  );
}
