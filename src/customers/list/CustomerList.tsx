import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Segmented, Select, Text, TextInput } from '../../components';
import { useDebouncedValue } from '../../catalogue/list/use-debounced-value.ts';
import { errorMessage } from '../../errors/code-table.ts';
import type { Field as Column } from '../../list-view/columns.ts';
import { DataTable, type TableSort } from '../../list-view/DataTable';
import { tablePrefs, useListPrefs, viewColumns } from '../../list-view/use-list-prefs.ts';
import { useListViews } from '../../list-view/use-list-views.ts';
import { useQueryInAddress } from '../../list-view/use-query-in-address.ts';
import { ViewTabs } from '../../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../../list-view/views.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { readStored, writeStored } from '../../services/web-storage.ts';
import { useNavigation } from '../../shell/navigation-state';
import { useRecordPanels } from '../../shell/record-panels';
import { customerName, customerTypeOf } from '../customer-record.ts';
import { CUSTOMER_PAGE_SIZE, useCustomerPage, useCustomerTags, type CustomerRecord } from '../customers.api.ts';
import { Pager } from '../Pager';
import { useSegments } from '../../segments/segments.api.ts';
import { ExportDialog } from './ExportDialog';
import {
  customerListQuery, customerListStateOf, customerRequestOf, isFiltered, readStoredSort, SORT_STORAGE_KEY, sortOf, stateOfRouteSegment, storedSortText,
  BLANK_LIST_STATE, type CustomerListState, type CustomerSortKey,
} from './list-state.ts';
import '../../cash/movements/movements.css';
import '../customers.css';

const SEARCH_DEBOUNCE_MS = 250;
const QUERY_KEYS = ['q', 'type', 'tag', 'segment', 'shop', 'sort', 'dir', 'page'];
// The sort is the user's own and the page where the list is: neither belongs to a view.
const VIEW_BINDING = { memoryKeys: ['sort', 'dir', 'page'] as const };
const NO_QUERY: ListQuery = {};
const rowKey = (row: CustomerRecord) => row.id;
const storedSort = () => readStoredSort(readStored('local', SORT_STORAGE_KEY));

/** The shop's customers: views by type, search, filters, sort and pages, and their export. */
export function CustomerList({ routeSegment }: { routeSegment: string | null }) {
  const { t, i18n } = useTranslation();
  const { query, navigate } = useNavigation();
  const panels = useRecordPanels();
  const permissions = usePermissions();
  const { isOwner } = permissions;
  const canCreate = permissions.has('can_edit_customers');
  // A route naming a segment applies it once; afterwards the address query holds the state.
  const [state, setState] = useState<CustomerListState>(() =>
    routeSegment ? stateOfRouteSegment(routeSegment, storedSort()) : customerListStateOf(query, storedSort()),
  );
  const [exporting, setExporting] = useState(false);
  const search = useDebouncedValue(state.search, SEARCH_DEBOUNCE_MS);
  const request = customerRequestOf(state, search);
  const page = useCustomerPage(request);
  const tags = useCustomerTags();
  const prefs = useListPrefs('customers');
  // Segments are the owner's: only an owner picks one; a link may still bring one to anyone.
  const segments = useSegments(isOwner);
  const segmentGone = segments.data !== undefined && state.segment !== '' && !segments.data.items.some((segment) => segment.id === state.segment);
  useEffect(() => {
    if (segmentGone) change({ segment: '' });
  }, [segmentGone]);

  // Any filter change goes back to the first page.
  const change = (patch: Partial<CustomerListState>) => setState((current) => ({ ...current, ...patch, page: patch.page ?? 1 }));

  const ownQuery = customerListQuery(state, routeSegment);
  useQueryInAddress(QUERY_KEYS, ownQuery);
  useEffect(() => {
    writeStored('local', SORT_STORAGE_KEY, storedSortText(state.sort));
  }, [state.sort.key, state.sort.direction]);

  const day = useMemo(() => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short' }), [i18n.language]);
  const fields = useMemo<Column<CustomerRecord>[]>(
    () => [
      { id: 'client', label: t('customer_sheet.col_client'), type: 'text', value: customerName, required: true, priority: 1, width: 220, sortable: true },
      {
        id: 'contact', label: t('customer_sheet.col_contact'), type: 'text', value: (row) => row.email ?? row.phone ?? '',
        render: (row) => row.email || row.phone || '—', defaultVisible: true, priority: 1, width: 220, sortable: true,
      },
      {
        id: 'type', label: t('customer_sheet.col_type'), type: 'text', value: (row) => (customerTypeOf(row) === 'company' ? 'company' : 'individual'),
        render: (row) => t(customerTypeOf(row) === 'company' ? 'customer_sheet.type_company' : 'customer_sheet.type_individual'), defaultVisible: true, priority: 3, width: 130,
      },
      { id: 'tags', label: t('customer_sheet.col_tags'), type: 'text', value: (row) => (row.tags ?? []).join(', '), defaultVisible: true, priority: 3, width: 160 },
      {
        id: 'activity', label: t('customer_sheet.col_activity'), type: 'date', value: (row) => row.updated_at ?? null,
        render: (row) => (row.updated_at ? day.format(new Date(row.updated_at)) : '—'), defaultVisible: true, priority: 1, width: 130, sortable: true,
      },
    ],
    [t, day],
  );

  const systemViews = useMemo<SystemView[]>(
    () => [
      { id: 'all', label: t('customer_sheet.view_all'), query: NO_QUERY },
      { id: 'individuals', label: t('customer_sheet.view_individuals'), query: { type: 'individual' } },
      { id: 'companies', label: t('customer_sheet.view_companies'), query: { type: 'company' } },
    ],
    [t],
  );
  const views = useListViews({
    listId: 'customers',
    systemViews,
    query: ownQuery,
    ...viewColumns(fields, prefs),
    applyQuery: (viewQuery: ListQuery) => setState((current) => ({ ...customerListStateOf(viewQuery, current.sort), sort: current.sort })),
    binding: VIEW_BINDING,
  });

  const sortBy = ({ field, dir }: TableSort) => change({ sort: sortOf(field as CustomerSortKey, dir), page: state.page });
  const rows = page.data?.items ?? [];
  const total = page.data?.total ?? 0;
  const pages = Math.max(1, Math.ceil(total / CUSTOMER_PAGE_SIZE));
  const shops = useMemo(() => {
    const named = new Map<string, string>();
    for (const row of rows) if (row.origin_establishment_id) named.set(row.origin_establishment_id, row.origin_establishment_name ?? row.origin_establishment_id);
    return [...named].map(([value, label]) => ({ value, label }));
  }, [rows]);
  const open = (row: CustomerRecord) =>
    panels.canOpen('customer') && query.s ? panels.open({ kind: 'customer', id: row.id }) : navigate({ screen: 'clients', view: 'detail', customerId: row.id });
  const segmentBroken = state.segment !== '' && page.isError && errorMessage(page.error).startsWith('SEGMENT_CONDITION_UNAVAILABLE');
  const filtered = isFiltered(state);
  const createCustomer = () => navigate({ screen: 'clients', view: 'nouveau' });

  const empty = (
    <div className="tv-customers__empty" data-testid="customers-empty">
      <Text tone="muted">{state.search.trim() ? t('customer_sheet.empty_search', { query: state.search.trim() }) : t('customer_sheet.empty')}</Text>
      {filtered ? (
        <Button size="sm" variant="secondary" onClick={() => setState({ ...BLANK_LIST_STATE, sort: state.sort })} testId="customers-reset">
          {t('customer_sheet.reset_filters')}
        </Button>
      ) : (
        canCreate && (
          <Button size="sm" variant="secondary" onClick={createCustomer} testId="customers-new">
            {t('customer_sheet.new_customer')}
          </Button>
        )
      )}
    </div>
  );

  return (
    <div className="tv-cash-movements" data-testid="customers-list">
      <ViewTabs views={views} />
      <div className="tv-filter-bar">
        <Field label={t('customer_sheet.search')} width="md">
          <TextInput size="sm" value={state.search} onChange={(text) => change({ search: text })} placeholder={t('customer_sheet.search_hint')} testId="customers-search" />
        </Field>
        <Segmented
          size="sm"
          label={t('customer_sheet.col_type')}
          value={state.type}
          onChange={(type) => change({ type })}
          options={[
            { value: 'all', label: t('customer_sheet.type_all'), testId: 'customers-type-all' },
            { value: 'individual', label: t('customer_sheet.type_individual'), testId: 'customers-type-individual' },
            { value: 'company', label: t('customer_sheet.type_company'), testId: 'customers-type-company' },
          ]}
        />
        <Field label={t('customer_sheet.filter_tag')} width="sm">
          <Select
            size="sm"
            value={state.tag}
            onChange={(tag) => change({ tag })}
            options={[{ value: '', label: t('customer_sheet.tag_all') }, ...(tags.data?.tags ?? []).map((tag) => ({ value: tag, label: tag }))]}
            testId="customers-tag"
          />
        </Field>
        {(shops.length >= 2 || state.shop) && (
          <Field label={t('customer_sheet.filter_shop')} width="sm">
            <Select size="sm" value={state.shop} onChange={(shop) => change({ shop })} options={[{ value: '', label: t('customer_sheet.shop_all') }, ...shops]} testId="customers-shop" />
          </Field>
        )}
        {isOwner && segments.data ? (
          <Field label={t('customer_sheet.filter_segment')} width="sm">
            <Select
              size="sm"
              value={state.segment}
              onChange={(segment) => change({ segment })}
              options={[{ value: '', label: t('customer_sheet.segment_all') }, ...segments.data.items.map((segment) => ({ value: segment.id, label: segment.name }))]}
              testId="customers-segment"
            />
          </Field>
        ) : (
          state.segment && (
            <Button size="sm" variant="soft" onClick={() => change({ segment: '' })} testId="customers-segment-clear">
              {t('customer_sheet.segment_applied')}
            </Button>
          )
        )}
        {(isOwner || canCreate) && (
          <div className="tv-cash-movements__actions">
            {canCreate && (
              <Button size="sm" variant="primary" onClick={createCustomer} testId="customers-create">
                {t('customer_sheet.new_customer')}
              </Button>
            )}
            {isOwner && (
              <>
                <Button size="sm" variant="ghost" onClick={() => navigate({ screen: 'clients', view: 'segments' })} testId="customers-segments">
                  {t('customer_sheet.segments')}
                </Button>
                <Button size="sm" variant="ghost" onClick={() => setExporting(true)} testId="customers-export">
                  {t('customer_sheet.export')}
                </Button>
              </>
            )}
          </div>
        )}
      </div>
      {segmentBroken ? (
        <Callout
          tone="error"
          testId="customers-segment-unavailable"
          action={
            <Button size="sm" variant="secondary" onClick={() => navigate({ screen: 'clients', view: 'segment', segmentId: state.segment })}>
              {t('customer_sheet.open_segment')}
            </Button>
          }
        >
          {t('customer_sheet.segment_unavailable')}
        </Callout>
      ) : (
        page.isError && <Callout tone="error" testId="customers-error">{t('customer_sheet.list_failed')}</Callout>
      )}
      <div className="tv-cash-movements__table">
        <DataTable
          label={t('customer.title')}
          fields={fields}
          rows={rows}
          rowKey={rowKey}
          onOpen={open}
          {...tablePrefs(prefs)}
          sort={{ field: state.sort.key, dir: state.sort.direction }}
          onSort={sortBy}
          loading={page.isPending}
          empty={empty}
          rowTestId="customer-row"
        />
      </div>
      <Pager page={state.page} pages={pages} onPage={(next) => change({ page: next })} testId="customers-pages" />
      {exporting && <ExportDialog state={state} onClose={() => setExporting(false)} />}
    </div>
  );
}
