import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Card, Field, Segmented, Select, Spinner, Text } from '../../components';
import { PERIOD_PRESETS } from '../../list-view/period.ts';
import { PeriodPicker } from '../../list-view/PeriodPicker';
import { formatMoney } from '../../money/money.ts';
import { useRecordPanels } from '../../shell/record-panels';
import { Pager } from '../Pager';
import { HISTORY_PAGE_SIZE, useCustomerHoldings, useCustomerSales, type HoldingRow, type SaleRow } from '../customers.api.ts';
import { HISTORY_ORDERS, HISTORY_TABS, HOLDING_LISTS, holdingsPage, orderOf, periodOf, START_CONTROLS, type HistoryTab, type TabControls } from './history.ts';

function SalesTable({ rows, onOpen }: { rows: readonly SaleRow[]; onOpen?(row: SaleRow): void }) {
  const { t, i18n } = useTranslation();
  const day = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short' });
  return (
    <table className="tv-customer-sheet__history" data-testid="customer-history-table">
      <thead>
        <tr>
          <th>{t('customer_sheet.col_date')}</th>
          <th>{t('customer_sheet.col_receipt')}</th>
          <th>{t('customer_sheet.col_shop')}</th>
          <th>{t('customer_sheet.col_invoice')}</th>
          <th className="tv-customer-sheet__money">{t('customer_sheet.col_total')}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.id} data-openable={onOpen ? '' : undefined} onClick={onOpen ? () => onOpen(row) : undefined} data-testid="customer-history-row">
            <td>{day.format(new Date(row.created_at))}</td>
            <td>{row.receipt_number}</td>
            <td>{row.establishment_name ?? ''}</td>
            <td>{row.invoice?.number ?? row.invoice_number ?? t('customer_sheet.not_billed')}</td>
            <td className="tv-customer-sheet__money">{formatMoney(row.total_ttc_cents)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function HoldingsTable({ rows }: { rows: readonly HoldingRow[] }) {
  const { t, i18n } = useTranslation();
  const day = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short' });
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return (
    <table className="tv-customer-sheet__history" data-testid="customer-history-table">
      <thead>
        <tr>
          <th>{t('customer_sheet.col_date')}</th>
          <th>{t('customer_sheet.col_reference')}</th>
          <th>{t('customer_sheet.col_status')}</th>
          <th className="tv-customer-sheet__money">{t('customer_sheet.col_amount')}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => {
          const at = text(row.issued_at) || text(row.created_at);
          const amount = row.balance_cents ?? row.total_ttc_cents;
          return (
            <tr key={row.id} data-testid="customer-history-row">
              <td>{at ? day.format(new Date(at)) : ''}</td>
              <td>{text(row.code) || text(row.reference) || text(row.label)}</td>
              <td>{text(row.status)}</td>
              <td className="tv-customer-sheet__money">{typeof amount === 'number' ? formatMoney(amount) : ''}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function HistoryFailed() {
  const { t } = useTranslation();
  return (
    <span data-testid="customer-history-failed">
      <Text tone="danger">{t('customer_sheet.history_failed')}</Text>
    </span>
  );
}

function SalesTab({ customerId, kind, controls, onPage }: { customerId: string; kind: 'purchases' | 'bookings'; controls: TabControls; onPage(page: number): void }) {
  const { t } = useTranslation();
  const panels = useRecordPanels();
  const read = useCustomerSales(customerId, kind, periodOf(controls.range), orderOf(controls), controls.page);
  if (read.isError) return <HistoryFailed />;
  if (!read.data) return <Spinner />;
  if (read.data.rows.length === 0) return <Text tone="muted">{t('customer_sheet.history_empty')}</Text>;
  return (
    <>
      <SalesTable rows={read.data.rows} onOpen={kind === 'purchases' ? (row) => panels.open({ kind: 'sale', id: row.id }) : undefined} />
      <Pager page={controls.page} pages={Math.ceil(read.data.total / HISTORY_PAGE_SIZE)} onPage={onPage} />
    </>
  );
}

function HoldingsTab({ customerId, tab, controls, onPage }: { customerId: string; tab: keyof typeof HOLDING_LISTS; controls: TabControls; onPage(page: number): void }) {
  const { t } = useTranslation();
  const read = useCustomerHoldings(customerId, HOLDING_LISTS[tab]);
  if (read.isError) return <HistoryFailed />;
  if (!read.data) return <Spinner />;
  const page = holdingsPage(read.data.items, controls);
  if (page.rows.length === 0) return <Text tone="muted">{t('customer_sheet.history_empty')}</Text>;
  return (
    <>
      <HoldingsTable rows={page.rows} />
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
      {tab === 'purchases' || tab === 'bookings' ? (
        <SalesTab key={tab} customerId={customerId} kind={tab} controls={controls} onPage={(page) => change({ page })} />
      ) : (
        <HoldingsTab key={tab} customerId={customerId} tab={tab} controls={controls} onPage={(page) => change({ page })} />
      )}
    </Card>
  );
}
