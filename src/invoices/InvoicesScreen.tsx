import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isTrainingNumber } from '../closures/closure-list.ts';
import { Button, Callout, Drawer, Field, HStack, Select, Text, TextInput } from '../components';
import { ChoiceSet } from '../journal/ChoiceSet';
import { methodChoices, methodText } from '../journal/journal-options.ts';
import { DataTable, type TableSort } from '../list-view/DataTable';
import { startingPeriod, type PeriodMemoryScope } from '../list-view/period.ts';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { tablePrefs, useListPrefs, viewColumns } from '../list-view/use-list-prefs.ts';
import { useListViews } from '../list-view/use-list-views.ts';
import { useQueryInAddress } from '../list-view/use-query-in-address.ts';
import { ViewTabs } from '../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../list-view/views.ts';
import { shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { usePaymentTenders } from '../services/payment-tenders.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { useNavigation } from '../shell/navigation-state';
import { useRecordPanels } from '../shell/record-panels';
import { CustomerFilter } from './CustomerFilter';
import { INVOICE_LIST_STATUSES, type InvoiceRecord } from './invoice-record.ts';
import { InvoiceExportAction } from './invoice-export.ts';
import { COLUMN_OF_SORT, invoiceFields, SORT_OF_COLUMN } from './invoice-fields.tsx';
import {
  INVOICE_DEFAULT_PRESET, INVOICE_MEMORY_KEYS, INVOICE_ORIGINS, INVOICE_PRESETS, INVOICE_QUERY_KEYS, INVOICE_SOURCES, invoiceControlsOf, invoiceQuery, invoiceSearch, toggledSort,
  type InvoiceControls,
} from './invoice-query.ts';
import { INVOICE_PAGE_SIZE, pagePollInterval, useHasMirroredInvoices, useInvoiceList } from './invoices.api.ts';
import { InvoicePanel } from './InvoicePanel';
import { PlatformInvoicePanel } from './PlatformInvoicePanel';
import './invoices.css';

const SEARCH_DEBOUNCE_MS = 250;
const PERIOD_SCOPE: PeriodMemoryScope = 'invoices';
const VIEW_BINDING = { memoryKeys: INVOICE_MEMORY_KEYS };
const NO_QUERY: ListQuery = {};
const rowKey = (row: InvoiceRecord) => `${row.source}:${row.id}`;

/** The shop's invoices and credit notes, with the rental platform's mirrored ones: filters, views, pages, and one document's panel. */
export function InvoicesScreen() {
  const { t, i18n } = useTranslation();
  const { route, query, navigate } = useNavigation();
  const panels = useRecordPanels();
  const rights = usePermissions();
  const timeZone = shopTimeZone();
  const [controls, setControls] = useState<InvoiceControls>(() => {
    const read = invoiceControlsOf(query, new Date(), timeZone);
    return query.period ? read : { ...read, period: startingPeriod(PERIOD_SCOPE, INVOICE_DEFAULT_PRESET, new Date(), timeZone) };
  });
  const [typed, setTyped] = useState(controls.search);
  // A change of filter goes back to the first page; a change of page keeps the filters.
  const change = (patch: Partial<InvoiceControls>) => setControls((current) => ({ ...current, page: 1, ...patch }));

  useEffect(() => {
    if (typed === controls.search) return;
    const timer = setTimeout(() => change({ search: typed }), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, controls.search]);

  // Every change of the controls is written to the address, which a copied link or a saved view reads back.
  const ownQuery = invoiceQuery(controls);
  useQueryInAddress(INVOICE_QUERY_KEYS, ownQuery);

  // A training document's number looked up outside training finds nothing, and says why.
  const refused = storedTraining() === null && isTrainingNumber(controls.search);
  const search = invoiceSearch(controls, timeZone);
  const list = useInvoiceList(search, controls.page, pagePollInterval, !refused);
  const rows = refused ? [] : (list.data?.rows ?? []);
  const facets = list.data?.facets;
  const mirrored = useHasMirroredInvoices();
  const tenders = usePaymentTenders().data?.tenders ?? [];
  const prefs = useListPrefs('invoices');

  const severalOperators = (facets?.operators.length ?? 0) >= 2;
  const fields = useMemo(() => invoiceFields({ t, language: i18n.language, severalOperators, open: panels.open }), [t, i18n.language, severalOperators, panels]);
  const systemViews = useMemo<SystemView[]>(
    () => [
      { id: 'all', label: t('invoice.view_all'), query: NO_QUERY },
      { id: 'credit_notes', label: t('invoice.view_credit_notes'), query: { status: 'credit_note' } },
    ],
    [t],
  );
  const views = useListViews({
    listId: 'invoices',
    systemViews,
    query: ownQuery,
    ...viewColumns(fields, prefs),
    applyQuery: (viewQuery: ListQuery) => {
      const next = invoiceControlsOf(viewQuery, new Date(), timeZone);
      setControls(next);
      setTyped(next.search);
    },
    binding: VIEW_BINDING,
  });

  const sortBy = ({ field }: TableSort) => {
    const sort = SORT_OF_COLUMN[field];
    if (sort) setControls((current) => ({ ...current, page: 1, sort: toggledSort(current.sort, sort) }));
  };
  const openRow = (row: InvoiceRecord) => panels.open({ kind: row.source === 'platform' ? 'platform_invoice' : 'invoice', id: row.id });

  const total = refused ? 0 : (list.data?.total ?? 0);
  const pages = Math.max(1, Math.ceil(total / INVOICE_PAGE_SIZE));
  const operators = (facets?.operators ?? []).map((person) => ({ value: person.id, label: [person.first_name, person.last_name].filter(Boolean).join(' ') }));
  const exportFilter = new URLSearchParams([...search].filter(([key]) => key !== 'sort' && key !== 'dir'));
  const base = typeof route.invoiceId === 'string' ? ({ kind: 'invoice', id: route.invoiceId } as const) : typeof route.platformInvoiceId === 'string' ? ({ kind: 'platform_invoice', id: route.platformInvoiceId } as const) : null;

  return (
    <div className="tv-invoices" data-testid="invoices">
      <ViewTabs views={views} />
      <div className="tv-filter-bar">
        <Field label={t('date_filter.title')} composite width="sm">
          <PeriodPicker scope={PERIOD_SCOPE} initial={INVOICE_DEFAULT_PRESET} presets={INVOICE_PRESETS} value={controls.period} onChange={(period) => change({ period })} />
        </Field>
        <Field label={t('invoice.filter_status')} composite width="sm">
          <ChoiceSet
            label={t('invoice.filter_status')}
            allLabel={t('invoice.status_all')}
            choices={INVOICE_LIST_STATUSES.map((value) => ({ value, label: t(`invoice.status_${value}`) }))}
            chosen={controls.statuses}
            onChange={(statuses) => change({ statuses: statuses as InvoiceControls['statuses'] })}
            testId="invoices-status"
          />
        </Field>
        {(mirrored || controls.source) && (
          <Field label={t('invoice.filter_source')} width="sm">
            <Select
              size="sm"
              value={controls.source}
              onChange={(source) => change({ source })}
              options={[{ value: '' as const, label: t('invoice.source_all') }, ...INVOICE_SOURCES.map((value) => ({ value, label: t(`invoice.source_${value}`) }))]}
              testId="invoices-source"
            />
          </Field>
        )}
        <Field label={t('invoice.filter_origin')} width="sm">
          <Select
            size="sm"
            value={controls.origin}
            onChange={(origin) => change({ origin })}
            options={[{ value: '' as const, label: t('invoice.origin_all') }, ...INVOICE_ORIGINS.map((value) => ({ value, label: t(`invoice.origin_${value}`) }))]}
            testId="invoices-origin"
          />
        </Field>
        {((facets?.customers.length ?? 0) >= 2 || controls.customer) && (
          <Field label={t('invoice.filter_customer')} composite width="sm">
            <CustomerFilter customers={facets?.customers ?? []} truncated={facets?.customers_truncated ?? false} chosen={controls.customer} onChange={(customer) => change({ customer })} />
          </Field>
        )}
        {(severalOperators || controls.operator) && (
          <Field label={t('invoice.filter_operator')} width="sm">
            <Select size="sm" value={controls.operator} onChange={(operator) => change({ operator })} options={[{ value: '', label: t('invoice.operator_all') }, ...operators]} testId="invoices-operator" />
          </Field>
        )}
        <Field label={t('invoice.filter_method')} composite width="sm">
          <ChoiceSet
            label={t('invoice.filter_method')}
            allLabel={t('invoice.method_all')}
            choices={methodChoices([], controls.methods, tenders).map((value) => ({ value, label: methodText(value, t) }))}
            chosen={controls.methods}
            onChange={(methods) => change({ methods })}
            testId="invoices-methods"
          />
        </Field>
        <Field label={t('invoice.search')} width="sm">
          <TextInput size="sm" value={typed} onChange={setTyped} placeholder={t('invoice.search_hint')} maxLength={80} testId="invoices-search" />
        </Field>
        {InvoiceExportAction && rights.has('can_issue_invoice') && (
          <div className="tv-invoices__actions">
            <InvoiceExportAction filter={exportFilter} />
          </div>
        )}
      </div>
      {list.isError && <Callout tone="error">{t('invoice.load_failed')}</Callout>}
      <div className="tv-list-table">
        <DataTable
          label={t('invoice.title')}
          fields={fields}
          rows={rows}
          rowKey={rowKey}
          onOpen={openRow}
          {...tablePrefs(prefs)}
          sort={{ field: COLUMN_OF_SORT[controls.sort.field], dir: controls.sort.dir }}
          onSort={sortBy}
          loading={!refused && list.isPending}
          empty={<Text tone="muted">{refused ? t('training.document_number_refused') : t('invoice.empty')}</Text>}
          rowTestId="invoice-row"
        />
      </div>
      {pages > 1 && (
        <HStack gap="sm" align="center" justify="end">
          <Button variant="secondary" size="sm" disabled={controls.page <= 1} onClick={() => setControls((current) => ({ ...current, page: current.page - 1 }))} testId="invoices-previous">
            {t('invoice.page_previous')}
          </Button>
          <Text tone="muted">{t('invoice.page_of', { page: controls.page, pages })}</Text>
          <Button variant="secondary" size="sm" disabled={controls.page >= pages} onClick={() => setControls((current) => ({ ...current, page: current.page + 1 }))} testId="invoices-next">
            {t('invoice.page_next')}
          </Button>
        </HStack>
      )}
      {base && <OpenedDocument kind={base.kind} id={base.id} onClose={() => navigate({ screen: 'factures' })} />}
    </div>
  );
}

/** The document the address names in full (a shared link, "open in full"), over the list. */
function OpenedDocument({ kind, id, onClose }: { kind: 'invoice' | 'platform_invoice'; id: string; onClose(): void }) {
  const { t } = useTranslation();
  const [number, setNumber] = useState<string | null>(null);
  return (
    <Drawer open title={number ?? t('invoice.title')} onClose={onClose} showClose testId="invoice-drawer">
      {kind === 'invoice' ? <InvoicePanel id={id} onLoaded={setNumber} /> : <PlatformInvoicePanel id={id} onLoaded={setNumber} />}
    </Drawer>
  );
}
