import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Field, Segmented, Select, Text, TextInput, pushToast, type BadgeTone } from '../components';
import { saveDocument } from '../documents/document.service';
import { refusalText } from '../errors/refusal-text.ts';
import type { Field as Column } from '../list-view/columns.ts';
import { DataTable, type TableSort } from '../list-view/DataTable';
import { PERIOD_PRESETS, startingPeriod, type PeriodMemoryScope } from '../list-view/period.ts';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { tablePrefs, useListPrefs, viewColumns } from '../list-view/use-list-prefs.ts';
import { useListViews } from '../list-view/use-list-views.ts';
import { useQueryInAddress } from '../list-view/use-query-in-address.ts';
import { ViewTabs } from '../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../list-view/views.ts';
import { formatMoney, shopTimeZone } from '../money';
import { useNavigation } from '../shell/navigation-state';
import { BatchesDialog } from './BatchesDialog';
import { StoredValueDrawer } from './StoredValueDrawer';
import { useFilterChoices } from './filter-choices.ts';
import {
  STORED_VALUE_DEFAULT_PRESET, STORED_VALUE_MEMORY_KEYS, STORED_VALUE_STATUSES, storedValueControlsOf, storedValueFiltersOf, storedValueQuery, type StoredValueControls,
} from './stored-value-query.ts';
import { activeFilterCount, DEFAULT_SORT_DIRECTION, storedValuesCsv, useStoredValues, useStoredValueSummary, type ListedStoredValue } from './stored-values.api.ts';
import '../cash/movements/movements.css';

const SEARCH_DEBOUNCE_MS = 250;
const PERIOD_SCOPE: PeriodMemoryScope = 'stored-value';
const VIEW_BINDING = { memoryKeys: STORED_VALUE_MEMORY_KEYS };
const NO_QUERY: ListQuery = {};
// The address keys the screen writes; the card opened is part of the route, not of the query.
const QUERY_KEYS = ['kind', 'status', 'shop', 'customer', 'batch', 'q', 'period', 'from', 'to', 'sort', 'dir'];
const STATUS_TONES: Record<(typeof STORED_VALUE_STATUSES)[number], BadgeTone> = {
  active: 'success', expiring: 'warning', expired: 'neutral', inactive: 'info', consumed: 'neutral', cancelled: 'danger', refunded: 'neutral',
};
const SORT_OF_COLUMN = { issued: 'issued_at', expires: 'expires_at', initial: 'initial_amount_cents', balance: 'balance_cents' } as const;
const COLUMN_OF_SORT = Object.fromEntries(Object.entries(SORT_OF_COLUMN).map(([column, sort]) => [sort, column])) as Record<string, string>;
const rowKey = (row: ListedStoredValue) => row.id;

/** The credit notes and gift cards of the company: views, filters, summary, export, and one card's actions. */
export function StoredValuesScreen() {
  const { t, i18n } = useTranslation();
  const { route, query, navigate } = useNavigation();
  const timeZone = shopTimeZone();
  const [controls, setControls] = useState<StoredValueControls>(() => {
    const read = storedValueControlsOf(query, new Date(), timeZone);
    return query.period ? read : { ...read, period: startingPeriod(PERIOD_SCOPE, STORED_VALUE_DEFAULT_PRESET, new Date(), timeZone) };
  });
  const [typed, setTyped] = useState(controls.search);
  const [q, setQ] = useState(controls.search);
  const [batchesOpen, setBatchesOpen] = useState(false);
  const change = (patch: Partial<StoredValueControls>) => setControls((current) => ({ ...current, ...patch }));
  const filters = storedValueFiltersOf(controls, q);
  const list = useStoredValues(filters, controls.order);
  const summary = useStoredValueSummary(filters);
  const prefs = useListPrefs('stored_values');

  useEffect(() => {
    if (typed === q) return;
    const timer = setTimeout(() => {
      setQ(typed);
      change({ search: typed });
    }, SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, q]);

  // Every change of the controls is written to the address, which a copied link or a saved view reads back.
  const ownQuery = storedValueQuery(controls);
  useQueryInAddress(QUERY_KEYS, ownQuery);

  const day = useCallback(
    (iso: string | null) => (iso ? new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeZone: iso.length === 10 ? 'UTC' : shopTimeZone() }).format(new Date(iso.length === 10 ? `${iso}T00:00:00Z` : iso)) : '—'),
    [i18n.language],
  );
  const rows = useMemo(() => list.data?.pages.flatMap((page) => page.items) ?? [], [list.data]);
  const openedId = typeof route.storedValueId === 'string' ? route.storedValueId : null;
  const opened = rows.find((row) => row.id === openedId) ?? null;

  const fields = useMemo<Column<ListedStoredValue>[]>(
    () => [
      { id: 'code', label: t('stored_value.col_code'), type: 'id', value: (row) => row.code, required: true, priority: 1, width: 190 },
      { id: 'kind', label: t('stored_value.col_kind'), type: 'text', value: (row) => row.kind, render: (row) => t(`stored_value.kind_${row.kind}`), defaultVisible: true, priority: 2, width: 130 },
      {
        id: 'status', label: t('stored_value.col_status'), type: 'status', value: (row) => row.status,
        render: (row) => <Badge tone={STATUS_TONES[row.status]}>{t(`stored_value.status_${row.status}`)}</Badge>, required: true, priority: 1, width: 130,
      },
      { id: 'issued', label: t('stored_value.col_issued'), type: 'date', value: (row) => row.issued_at, render: (row) => day(row.issued_at), defaultVisible: true, priority: 2, width: 110, sortable: true },
      { id: 'expires', label: t('stored_value.col_expires'), type: 'date', value: (row) => row.expires_at, render: (row) => day(row.expires_at), defaultVisible: true, priority: 2, width: 110, sortable: true },
      { id: 'initial', label: t('stored_value.col_initial'), type: 'money', value: (row) => row.initial_amount_cents, render: (row) => formatMoney(row.initial_amount_cents), defaultVisible: true, priority: 3, width: 110, align: 'end', sortable: true },
      { id: 'balance', label: t('stored_value.col_balance'), type: 'money', value: (row) => row.balance_cents, render: (row) => formatMoney(row.balance_cents), required: true, priority: 1, width: 110, align: 'end', sortable: true },
    ],
    [t, day],
  );

  const systemViews = useMemo<SystemView[]>(
    () => [
      { id: 'all', label: t('stored_value.kind_all'), query: NO_QUERY },
      { id: 'gift_cards', label: t('stored_value.kind_gift_card'), query: { kind: 'gift_card' } },
      { id: 'credit_notes', label: t('stored_value.kind_credit_note'), query: { kind: 'credit_note' } },
    ],
    [t],
  );
  const views = useListViews({
    listId: 'stored_values',
    systemViews,
    query: ownQuery,
    ...viewColumns(fields, prefs),
    applyQuery: (viewQuery: ListQuery) => {
      const next = storedValueControlsOf(viewQuery, new Date(), timeZone);
      setControls(next);
      setTyped(next.search);
      setQ(next.search);
    },
    binding: VIEW_BINDING,
  });
  const choices = useFilterChoices(rows, controls, i18n.language);

  const sortBy = ({ field, dir }: TableSort) => {
    const sort = SORT_OF_COLUMN[field as keyof typeof SORT_OF_COLUMN];
    if (!sort) return;
    // A new column starts in its own direction; the same column turns the other way.
    setControls((current) => ({ ...current, order: current.order.sort === sort ? { sort, dir } : { sort, dir: DEFAULT_SORT_DIRECTION[sort] } }));
  };

  const exportCsv = async () => {
    try {
      const file = await storedValuesCsv(filters, controls.order);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stored_value.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.export_failed'), tone: 'error' });
    }
  };

  const count = activeFilterCount(filters);
  return (
    <div className="tv-cash-movements" data-testid="stored-values">
      <ViewTabs views={views} />
      <div className="tv-filter-bar">
        <Segmented
          size="sm"
          label={t('stored_value.col_kind')}
          value={controls.kind}
          onChange={(kind) => change({ kind })}
          options={[
            { value: 'all', label: t('stored_value.kind_all'), testId: 'stored-values-kind-all' },
            { value: 'gift_card', label: t('stored_value.kind_gift_card'), testId: 'stored-values-kind-gift_card' },
            { value: 'credit_note', label: t('stored_value.kind_credit_note'), testId: 'stored-values-kind-credit_note' },
          ]}
        />
        <Field label={t('stored_value.col_status')} width="sm">
          <Select
            size="sm"
            value={controls.status}
            onChange={(status) => change({ status })}
            options={[{ value: 'all' as const, label: t('stored_value.status_all') }, ...STORED_VALUE_STATUSES.map((value) => ({ value, label: t(`stored_value.status_${value}`) }))]}
            testId="stored-values-status"
          />
        </Field>
        {(choices.shops.length >= 2 || controls.shop) && (
          <Field label={t('stored_value.filter_shop')} width="sm">
            <Select size="sm" value={controls.shop} onChange={(shop) => change({ shop })} options={[{ value: '', label: t('stored_value.shop_all') }, ...choices.shops]} testId="stored-values-shop" />
          </Field>
        )}
        <Field label={t('stored_value.filter_customer')} width="sm">
          <Select
            size="sm"
            value={controls.customer}
            onChange={(customer) => change({ customer })}
            options={[{ value: '', label: t('stored_value.customer_all') }, ...choices.customers(t('stored_value.customer_unnamed'))]}
            testId="stored-values-customer"
          />
        </Field>
        <Field label={t('stored_value.filter_batch')} width="sm">
          <Select size="sm" value={controls.batch} onChange={(batch) => change({ batch })} options={[{ value: '', label: t('stored_value.batch_all') }, ...choices.batches]} testId="stored-values-batch" />
        </Field>
        <Field label={t('stored_value.search')} width="sm">
          <TextInput size="sm" value={typed} onChange={setTyped} placeholder={t('stored_value.search_hint')} testId="stored-values-search" />
        </Field>
        <Field label={t('stored_value.col_issued')} composite width="sm">
          <PeriodPicker scope={PERIOD_SCOPE} initial={STORED_VALUE_DEFAULT_PRESET} presets={PERIOD_PRESETS} value={controls.period} onChange={(period) => change({ period })} />
        </Field>
        {count > 0 && (
          <span data-testid="stored-values-filter-count">
            <Text tone="muted">{t('stored_value.filters_active', { number: count })}</Text>
          </span>
        )}
        <div className="tv-cash-movements__actions">
          <Button size="sm" variant="ghost" onClick={() => setBatchesOpen(true)} testId="stored-values-batches">
            {t('stored_value.batches_title')}
          </Button>
          <Button size="sm" variant="ghost" onClick={exportCsv} testId="stored-values-export">
            {t('stored_value.export')}
          </Button>
        </div>
      </div>
      {summary.data && (
        <div data-testid="stored-values-summary">
          <Text>{t('stored_value.summary', { number: summary.data.active_count, amount: formatMoney(summary.data.outstanding_cents) })}</Text>
        </div>
      )}
      {list.isError && <Callout tone="error">{t('stored_value.load_failed')}</Callout>}
      <div className="tv-cash-movements__table">
        <DataTable
          label={t('stored_value.title')}
          fields={fields}
          rows={rows}
          rowKey={rowKey}
          onOpen={(row) => navigate({ screen: 'avoirs', storedValueId: row.id })}
          {...tablePrefs(prefs)}
          sort={{ field: COLUMN_OF_SORT[controls.order.sort]!, dir: controls.order.dir }}
          onSort={sortBy}
          loading={list.isPending}
          empty={<Text tone="muted">{t('stored_value.empty')}</Text>}
          rowTestId="stored-value-row"
        />
      </div>
      {list.hasNextPage && (
        <Button variant="secondary" size="sm" onClick={() => void list.fetchNextPage()} disabled={list.isFetchingNextPage} testId="stored-values-more">
          {t('stored_value.more')}
        </Button>
      )}
      {batchesOpen && <BatchesDialog onClose={() => setBatchesOpen(false)} />}
      {opened && <StoredValueDrawer key={opened.id} card={opened} onClose={() => navigate({ screen: 'avoirs' })} />}
    </div>
  );
}
