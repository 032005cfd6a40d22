import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Field, Segmented, Select, Text, TextInput, pushToast, type BadgeTone } from '../components';
import { saveDocument } from '../documents/document.service';
import { refusalText } from '../errors/refusal-text.ts';
import type { Field as Column } from '../list-view/columns.ts';
import { DataTable, type TableSort } from '../list-view/DataTable';
import { PERIOD_PRESETS, type PeriodValue } from '../list-view/period.ts';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { useListPrefs } from '../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../money';
import { useNavigation } from '../shell/navigation-state';
import { BatchesDialog } from './BatchesDialog';
import { StoredValueDrawer } from './StoredValueDrawer';
import {
  activeFilterCount, DEFAULT_SORT_DIRECTION, storedValuesCsv, useStoredValues, useStoredValueSummary,
  type ListedStoredValue, type StoredValueFilters, type StoredValueOrder, type StoredValueSort,
} from './stored-values.api.ts';
import '../cash/movements/movements.css';

const SEARCH_DEBOUNCE_MS = 250;
const STATUSES = ['active', 'expiring', 'expired', 'inactive', 'consumed', 'cancelled', 'refunded'] as const;
const STATUS_TONES: Record<(typeof STATUSES)[number], BadgeTone> = {
  active: 'success', expiring: 'warning', expired: 'neutral', inactive: 'info', consumed: 'neutral', cancelled: 'danger', refunded: 'neutral',
};
const SORT_OF_COLUMN: Readonly<Record<string, StoredValueSort>> = { issued: 'issued_at', expires: 'expires_at', initial: 'initial_amount_cents', balance: 'balance_cents' };
const COLUMN_OF_SORT = Object.fromEntries(Object.entries(SORT_OF_COLUMN).map(([column, sort]) => [sort, column])) as Record<StoredValueSort, string>;
const rowKey = (row: ListedStoredValue) => row.id;
type KindChoice = 'all' | 'gift_card' | 'credit_note';

/** The credit notes and gift cards of the company: filters, summary, export, and one card's actions. */
export function StoredValuesScreen() {
  const { t, i18n } = useTranslation();
  const { route, navigate } = useNavigation();
  const [kind, setKind] = useState<KindChoice>('all');
  const [status, setStatus] = useState<(typeof STATUSES)[number] | 'all'>('all');
  const [typed, setTyped] = useState('');
  const [q, setQ] = useState('');
  const [order, setOrder] = useState<StoredValueOrder>({ sort: 'issued_at', dir: DEFAULT_SORT_DIRECTION.issued_at });
  const [period, setPeriod] = useState<PeriodValue | null>(null);
  const [batchesOpen, setBatchesOpen] = useState(false);
  const issued = period && period.preset !== 'all-time' ? { from: period.from, to: period.to } : null;
  const filters: StoredValueFilters = { kind: kind === 'all' ? null : kind, status: status === 'all' ? null : status, q, issued };
  const list = useStoredValues(filters, order);
  const summary = useStoredValueSummary(filters);
  const prefs = useListPrefs('stored_values');

  useEffect(() => {
    if (typed === q) return;
    const timer = setTimeout(() => setQ(typed), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, q]);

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

  const sortBy = ({ field, dir }: TableSort) => {
    const sort = SORT_OF_COLUMN[field];
    if (!sort) return;
    // A new column starts in its own direction; the same column turns the other way.
    setOrder((current) => (current.sort === sort ? { sort, dir } : { sort, dir: DEFAULT_SORT_DIRECTION[sort] }));
  };

  const exportCsv = async () => {
    try {
      const file = await storedValuesCsv(filters, order);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stored_value.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.export_failed'), tone: 'error' });
    }
  };

  const count = activeFilterCount(filters);
  return (
    <div className="tv-cash-movements" data-testid="stored-values">
      <div className="tv-cash-movements__bar">
        <Segmented
          size="sm"
          label={t('stored_value.col_kind')}
          value={kind}
          onChange={setKind}
          options={[
            { value: 'all', label: t('stored_value.kind_all'), testId: 'stored-values-kind-all' },
            { value: 'gift_card', label: t('stored_value.kind_gift_card'), testId: 'stored-values-kind-gift_card' },
            { value: 'credit_note', label: t('stored_value.kind_credit_note'), testId: 'stored-values-kind-credit_note' },
          ]}
        />
        <Field label={t('stored_value.col_status')} width="sm">
          <Select
            size="sm"
            value={status}
            onChange={setStatus}
            options={[{ value: 'all' as const, label: t('stored_value.status_all') }, ...STATUSES.map((value) => ({ value, label: t(`stored_value.status_${value}`) }))]}
            testId="stored-values-status"
          />
        </Field>
        <Field label={t('stored_value.search')} width="sm">
          <TextInput size="sm" value={typed} onChange={setTyped} placeholder={t('stored_value.search_hint')} testId="stored-values-search" />
        </Field>
        <Field label={t('stored_value.col_issued')} composite width="sm">
          <PeriodPicker initial="all-time" presets={PERIOD_PRESETS} onChange={setPeriod} />
        </Field>
        {count > 0 && <Text tone="muted">{t('stored_value.filters_active', { number: count })}</Text>}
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
          prefs={prefs.prefs}
          onPrefsChange={prefs.setPrefs}
          onResize={(pref, released) => prefs.resizePrefs(pref, released)}
          sort={{ field: COLUMN_OF_SORT[order.sort], dir: order.dir }}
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
