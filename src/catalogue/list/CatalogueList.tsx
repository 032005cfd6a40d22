import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ProductRecord } from '@tarvo/caisse-core';
import { Badge, Button, Callout, HStack, Segmented, Select, Switch, Text, TextInput, type SelectOption } from '../../components';
import { DataTable } from '../../list-view/DataTable';
import { tablePrefs, useListPrefs, viewColumns } from '../../list-view/use-list-prefs.ts';
import { useListViews } from '../../list-view/use-list-views.ts';
import { ViewTabs } from '../../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../../list-view/views.ts';
import { has } from '../../permissions/permissions.ts';
import { useFullViewer } from '../../permissions/use-permissions.ts';
import { useNavigation } from '../../shell/navigation-state';
import { useCatalogue } from '../products.api.ts';
import { useCatalogueSearch } from '../catalogue-search.api.ts';
import { useShopCategories } from '../taxonomy/taxonomy.api.ts';
import {
  brandsOffered, categoryOrder, changeList, CHANNELS, CONDITIONS, effectiveSort, initialListState, isNarrowed, LIST_PAGE_SIZE, listQuery, modelYearsOffered,
  readStoredSort, SEARCH_DEBOUNCE_MS, sortsFor, stateOfViewQuery, storeSort, viewQueryOf, type ListSort, type ListState,
} from './list-state.ts';
import { articleFields, listSortOf, tableSortOf } from './article-fields.tsx';
import { useDebouncedValue } from './use-debounced-value.ts';

const ALL = '';
const productKey = (product: ProductRecord) => product.id;
const VIEW_BINDING = { memoryKeys: ['sort'] };
const NO_QUERY: ListQuery = {};

/** The catalogue screen's list: the service searches, filters, sorts and pages; the screen keeps the choices. */
export function CatalogueList() {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const { navigate } = useNavigation();
  const viewer = useFullViewer();
  const [state, setState] = useState<ListState>(() => initialListState(readStoredSort()));
  const search = useDebouncedValue(state.search, SEARCH_DEBOUNCE_MS);
  const categories = useShopCategories();
  const catalogue = useCatalogue();

  const labelOf = useMemo(() => {
    const labels = new Map((categories.data ?? []).map((category) => [category.code, category.label]));
    return (code: string) => labels.get(code);
  }, [categories.data]);
  const shelfOrder = useMemo(() => categoryOrder((categories.data ?? []).map((category) => category.code), labelOf, language), [categories.data, labelOf, language]);
  const query = useMemo(() => listQuery(state, search, shelfOrder), [state, search, shelfOrder]);
  const result = useCatalogueSearch(query);
  const reply = result.data;

  const fields = useMemo(() => articleFields(t, labelOf, state.status), [t, labelOf, state.status]);
  const columnPrefs = useListPrefs('products');
  const systemViews = useMemo<SystemView[]>(
    () => [
      { id: 'active', label: t('catalogue.status_active'), query: NO_QUERY },
      { id: 'to-complete', label: t('catalogue.to_complete'), query: { to_complete: '1' } },
      { id: 'archived', label: t('catalogue.status_archived'), query: { status: 'archived' } },
    ],
    [t],
  );
  const views = useListViews({
    listId: 'products',
    systemViews,
    query: viewQueryOf(state),
    ...viewColumns(fields, columnPrefs),
    applyQuery: (viewQuery) => setState(stateOfViewQuery(viewQuery)),
    // The sort is the screen's own memory: a view that does not name one keeps it.
    binding: VIEW_BINDING,
  });
  const [selected, setSelected] = useState<Set<string>>(() => new Set());

  const change = (patch: Partial<Omit<ListState, 'page'>>) => setState((current) => changeList(current, patch));
  const chooseSort = (sort: ListSort) => {
    storeSort(sort);
    change({ sort });
  };

  const presentCategories = categoryOrder(reply?.category_codes ?? [], labelOf, language);
  const brands = brandsOffered(catalogue.data ?? [], language);
  const years = modelYearsOffered(catalogue.data ?? []);
  const pages = Math.max(1, Math.ceil((reply?.total ?? 0) / LIST_PAGE_SIZE));
  const option = <T extends string>(value: T, label: string): SelectOption<T> => ({ value, label });

  return (
    <div className="tv-catalogue-list" data-testid="catalogue-list">
      <header className="tv-catalogue-list__head">
        <HStack gap="sm" align="baseline">
          <Text as="h1" size="title" weight="bold">{t('catalogue.title')}</Text>
          {reply && <Text tone="muted" size="caption">{t('catalogue.count', { count: reply.total })}</Text>}
        </HStack>
        {has(viewer, 'can_edit_catalogue') && (
          <Button variant="primary" testId="catalogue-new" onClick={() => navigate({ screen: 'catalogue', view: 'nouveau' })}>
            {t('catalogue.new_article')}
          </Button>
        )}
      </header>

      <ViewTabs views={views} />

      <div className="tv-catalogue-list__filters">
        <div className="tv-catalogue-list__search">
          <TextInput
            value={state.search}
            onChange={(value) => change({ search: value })}
            onEscape={() => change({ search: '' })}
            placeholder={t('catalogue.search_placeholder')}
            aria-label={t('catalogue.search_label')}
            testId="catalogue-search"
          />
        </div>
        <Segmented
          label={t('catalogue.status_label')}
          value={state.status}
          onChange={(status) => change({ status })}
          options={[{ value: 'active', label: t('catalogue.status_active') }, { value: 'archived', label: t('catalogue.status_archived') }]}
        />
        <Select
          label={t('catalogue.category_label')}
          testId="catalogue-category"
          value={state.category ?? ALL}
          onChange={(code) => change({ category: code === ALL ? null : code })}
          options={[option(ALL, t('catalogue.category_all')), ...presentCategories.map((code) => option(code, labelOf(code) ?? code))]}
        />
        <Select
          label={t('catalogue.condition_label')}
          value={state.condition}
          onChange={(condition) => change({ condition })}
          options={CONDITIONS.map((condition) => option(condition, t(`catalogue.condition_${condition}`)))}
        />
        <Select
          label={t('catalogue.channel_label')}
          value={state.channel}
          onChange={(channel) => change({ channel })}
          options={CHANNELS.map((channel) => option(channel, t(`catalogue.channel_${channel}`)))}
        />
        {brands.length > 0 && (
          <Select
            label={t('catalogue.brand_label')}
            value={state.brand ?? ALL}
            onChange={(brand) => change({ brand: brand === ALL ? null : brand })}
            options={[option(ALL, t('catalogue.brand_all')), ...brands.map((brand) => option(brand, brand))]}
          />
        )}
        {years.length > 0 && (
          <Select
            label={t('catalogue.year_label')}
            value={state.modelYear === null ? ALL : String(state.modelYear)}
            onChange={(year) => change({ modelYear: year === ALL ? null : Number(year) })}
            options={[option(ALL, t('catalogue.year_all')), ...years.map((year) => option(String(year), String(year)))]}
          />
        )}
        <HStack gap="xs" align="center">
          <Switch checked={state.toComplete} onChange={(toComplete) => change({ toComplete })} label={t('catalogue.to_complete')} testId="catalogue-to-complete" />
          <Text size="caption">{t('catalogue.to_complete')}</Text>
          {(reply?.needs_completion_count ?? 0) > 0 && <Badge tone="warning">{reply!.needs_completion_count}</Badge>}
        </HStack>
        <Select
          label={t('catalogue.sort_label')}
          testId="catalogue-sort"
          value={effectiveSort(state.sort, state.status)}
          onChange={chooseSort}
          options={sortsFor(state.status).map((sort) => option(sort, t(`catalogue.sort_${sort}`)))}
        />
      </div>

      {reply?.match_mode === 'fuzzy' && (
        <Callout tone="info" testId="catalogue-fuzzy-notice">{t('catalogue.fuzzy_notice', { query: search.trim() })}</Callout>
      )}
      {result.isError && (
        <Callout tone="error" testId="catalogue-error" action={<Button variant="link" onClick={() => void result.refetch()}>{t('catalogue.retry')}</Button>}>
          {t('catalogue.load_failed')}
        </Callout>
      )}
      <div className="tv-catalogue-list__table">
        <DataTable
          label={t('catalogue.title')}
          fields={fields}
          rows={reply?.rows ?? []}
          rowKey={productKey}
          rowTestId="catalogue-row"
          onOpen={(product) => navigate({ screen: 'catalogue', view: 'article', productId: product.id })}
          {...tablePrefs(columnPrefs)}
          sort={tableSortOf(effectiveSort(state.sort, state.status))}
          onSort={(sort) => chooseSort(listSortOf(sort))}
          selection={{ selected, onChange: setSelected }}
          loading={result.isPending && !result.isError}
          twoLines
          empty={
            reply ? (
              <span data-testid="catalogue-empty">
                <Text tone="muted">{t(isNarrowed(state, search) ? 'catalogue.empty_search' : 'catalogue.empty_catalogue')}</Text>
              </span>
            ) : null
          }
        />
      </div>

      {pages > 1 && (
        <HStack gap="sm" align="center" justify="flex-end">
          <Button variant="outline" size="sm" disabled={state.page === 0} onClick={() => setState((current) => ({ ...current, page: current.page - 1 }))}>
            {t('catalogue.page_previous')}
          </Button>
          <span data-testid="catalogue-page">
            <Text size="caption">{t('catalogue.page_of', { page: state.page + 1, pages })}</Text>
          </span>
          <Button variant="outline" size="sm" disabled={state.page + 1 >= pages} onClick={() => setState((current) => ({ ...current, page: current.page + 1 }))}>
            {t('catalogue.page_next')}
          </Button>
        </HStack>
      )}
    </div>
  );
}
