import { parseMoneyInput, type ProductRecord } from '@tarvo/caisse-core';
import { memo, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Drawer, Field, HStack, Segmented, Select, Spinner, Switch, Text, TextInput, VStack, type SelectOption } from '../../components';
import { activeCurrency, formatMoney } from '../../money';
import type { ShopCategory } from '../taxonomy/taxonomy.api.ts';
import { brandsOffered, modelYearsOffered } from '../list/list-state.ts';
import '../catalogue.css';
import { panelArticles, settleFilters, type DisplayPriceOf, type HeldQuantity, type SalesOf } from './panel-catalogue.ts';
import {
  activeFilterCount, DEFAULT_PANEL_FILTERS, PANEL_SORTS, readPanelFilters, readPanelKind, readPanelSort, storePanelFilters, storePanelKind,
  storePanelSort, type PanelCondition, type PanelFilters, type PanelKind, type PanelSort, type PanelTracking,
} from './panel-filters.ts';

interface CataloguePanelProps {
  /** The till's cached catalogue (`useCatalogue`); undefined while it loads. */
  products: readonly ProductRecord[] | undefined;
  /** The shop's shelves (`useShopCategories`), for their labels. */
  categories?: readonly ShopCategory[];
  /** What the open ticket already holds, taken off the stock shown. */
  held: HeldQuantity;
  onPick: (product: ProductRecord) => void;
  /** The rule-aware shown price (`useRulePricing().displayPrice`). */
  displayPrice: DisplayPriceOf;
  sales?: SalesOf;
}

const ALL = '';

/** The till's catalogue: the whole cached catalogue, searched, filtered and sorted here. */
export function CataloguePanel({ products: cached, categories = [], held, onPick, displayPrice, sales }: CataloguePanelProps) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [kind, setKind] = useState<PanelKind>(readPanelKind);
  const [sort, setSort] = useState<PanelSort>(readPanelSort);
  const [storedFilters, setFilters] = useState<PanelFilters>(readPanelFilters);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const products = useMemo(() => cached ?? [], [cached]);
  const filters = useMemo(() => (cached ? settleFilters(storedFilters, products) : storedFilters), [cached, storedFilters, products]);

  // Filters the catalogue no longer supports are cleared in storage too.
  useEffect(() => {
    if (filters !== storedFilters && JSON.stringify(filters) !== JSON.stringify(storedFilters)) {
      setFilters(filters);
      storePanelFilters(filters);
    }
  }, [filters, storedFilters]);

  const result = useMemo(
    () => panelArticles(products, { kind, category, search, filters, sort, language: i18n.language, held, displayPrice, sales }),
    [products, kind, category, search, filters, sort, i18n.language, held, displayPrice, sales],
  );
  const labelOf = (code: string) => categories.find((entry) => entry.code === code)?.label ?? code;
  const shelves = useMemo(() => [...new Set(products.map((product) => product.category_code).filter((code): code is string => code !== null))], [products]);
  const count = activeFilterCount(filters);

  const chooseKind = (next: PanelKind) => {
    setKind(next);
    storePanelKind(next);
  };
  const chooseSort = (next: PanelSort) => {
    setSort(next);
    storePanelSort(next);
  };
  const changeFilters = (next: PanelFilters) => {
    setFilters(next);
    storePanelFilters(next);
  };

  // The bar holds none of the ticket: a scan leaves it as it is.
  const bar = useMemo(
    () => (
      <div className="tv-catalogue-panel__bar">
        <TextInput value={search} onChange={setSearch} onEscape={() => setSearch('')} placeholder={t('catalogue.panel_search')} aria-label={t('catalogue.panel_search')} testId="catalogue-panel-search" />
        <Segmented
          label={t('catalogue.panel_kind')}
          value={kind}
          onChange={chooseKind}
          size="sm"
          options={(['all', 'goods', 'services'] as const).map((value) => ({ value, label: t(`catalogue.panel_kind_${value}`) }))}
        />
        <Select
          label={t('catalogue.category_label')}
          size="sm"
          value={category ?? ALL}
          onChange={(code) => setCategory(code === ALL ? null : code)}
          options={[{ value: ALL, label: t('catalogue.category_all') }, ...shelves.map((code) => ({ value: code, label: labelOf(code) }))]}
        />
        <Select
          label={t('catalogue.sort_label')}
          size="sm"
          value={sort}
          onChange={chooseSort}
          options={PANEL_SORTS.map((value) => ({ value, label: t(`catalogue.sort_${value}`) }))}
        />
        <Button variant="outline" size="sm" testId="catalogue-panel-filters" onClick={() => setFiltersOpen(true)}>
          {t('catalogue.panel_filters')}
          {count > 0 && <Badge tone="brand">{count}</Badge>}
        </Button>
      </div>
    ),
    [t, search, kind, category, sort, shelves, categories, count],
  );

  return (
    <section className="tv-catalogue-panel" data-testid="catalogue-panel" aria-label={t('catalogue.title')}>
      {bar}

      {result.mode === 'fuzzy' && <Callout tone="info">{t('catalogue.fuzzy_notice', { query: search.trim() })}</Callout>}
      {!cached && <Spinner />}
      {cached && result.articles.length === 0 && <Text tone="muted">{t('catalogue.empty_search')}</Text>}

      <div className="tv-catalogue-panel__tiles">
        {result.articles.map((product) => (
          <ArticleTile key={product.id} product={product} exhausted={result.exhausted.has(product.id)} displayPrice={displayPrice} onPick={onPick} />
        ))}
      </div>

      {filtersOpen && (
        <PanelFiltersDrawer filters={filters} products={products} onChange={changeFilters} onClose={() => setFiltersOpen(false)} />
      )}
    </section>
  );
}

interface ArticleTileProps {
  product: ProductRecord;
  exhausted: boolean;
  displayPrice: DisplayPriceOf;
  onPick: (product: ProductRecord) => void;
}

/**
 * One article of the panel. A ticket change gives only the articles it takes new records (see
 * `lessTheTicket`): the other tiles are not drawn again.
 */
const ArticleTile = memo(function ArticleTile({ product, exhausted, displayPrice, onPick }: ArticleTileProps) {
  const { t } = useTranslation();
  const price = displayPrice(product);
  const stock = product.variants.length > 0 ? null : (product.sellable_qty ?? product.stock_qty);
  return (
    <button type="button" className="tv-catalogue-tile" data-testid="catalogue-tile" data-exhausted={exhausted || undefined} onClick={() => onPick(product)}>
      <Text weight="semibold">{product.name}</Text>
      <HStack gap="xs" align="center" justify="space-between">
        <Text tone={(price.reductionBasisPoints ?? 0) > 0 ? 'brand' : 'default'}>
          {price.unitTtcCents === null ? '—' : price.from ? t('catalogue.panel_price_from', { price: formatMoney(price.unitTtcCents) }) : formatMoney(price.unitTtcCents)}
        </Text>
        {exhausted ? <Badge tone="danger">{t('catalogue.panel_exhausted')}</Badge> : stock !== null && stock > 0 && <Text size="caption" tone="muted">{t('catalogue.panel_in_stock', { count: stock })}</Text>}
      </HStack>
    </button>
  );
});

function PanelFiltersDrawer({ filters, products, onChange, onClose }: { filters: PanelFilters; products: readonly ProductRecord[]; onChange: (filters: PanelFilters) => void; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const set = (patch: Partial<PanelFilters>) => onChange({ ...filters, ...patch });
  const option = <T extends string>(value: T, label: string): SelectOption<T> => ({ value, label });
  const brands = brandsOffered(products, i18n.language);
  const years = modelYearsOffered(products);
  const sizes = [...new Set(products.flatMap((product) => product.variants.map((variant) => variant.label)))].sort(new Intl.Collator(i18n.language, { numeric: true }).compare);
  const trackingMixed = new Set(products.filter((product) => product.type !== 'service').map((product) => product.tracks_units)).size > 1;
  const [minText, setMinText] = useState(filters.minCents === null ? '' : String(filters.minCents / 100));
  const [maxText, setMaxText] = useState(filters.maxCents === null ? '' : String(filters.maxCents / 100));
  const cents = (text: string) => {
    const read = parseMoneyInput(text, activeCurrency());
    return read.kind === 'amount' ? read.cents : null;
  };
  const applyRange = () => {
    const minCents = cents(minText);
    const maxCents = cents(maxText);
    set(minCents !== null && maxCents !== null && minCents > maxCents ? { minCents: null, maxCents: null } : { minCents, maxCents });
  };

  return (
    <Drawer
      open
      onClose={() => {
        applyRange();
        onClose();
      }}
      title={t('catalogue.panel_filters')}
      testId="catalogue-panel-filters-drawer"
      footer={<Button variant="ghost" onClick={() => onChange({ ...DEFAULT_PANEL_FILTERS })}>{t('catalogue.panel_reset')}</Button>}
    >
      <VStack gap="md">
        <Field label={t('catalogue.condition_label')}>
          <Select value={filters.condition} onChange={(condition: PanelCondition) => set({ condition })} options={(['all', 'new', 'not_new', 'used', 'refurbished'] as const).map((value) => option(value, t(`catalogue.condition_${value}`)))} />
        </Field>
        {brands.length > 0 && (
          <Field label={t('catalogue.brand_label')}>
            <Select value={filters.brand} onChange={(brand) => set({ brand })} options={[option(ALL, t('catalogue.brand_all')), ...brands.map((brand) => option(brand, brand))]} />
          </Field>
        )}
        {years.length > 0 && (
          <Field label={t('catalogue.year_label')}>
            <Select
              value={filters.modelYear === null ? ALL : String(filters.modelYear)}
              onChange={(year) => set({ modelYear: year === ALL ? null : Number(year) })}
              options={[option(ALL, t('catalogue.year_all')), ...years.map((year) => option(String(year), String(year)))]}
            />
          </Field>
        )}
        {sizes.length > 0 && (
          <Field label={t('catalogue.panel_size')}>
            <Select value={filters.size} onChange={(size) => set({ size })} options={[option(ALL, t('catalogue.panel_size_all')), ...sizes.map((size) => option(size, size))]} />
          </Field>
        )}
        {trackingMixed && (
          <Field label={t('catalogue.panel_tracking')}>
            <Select value={filters.tracking} onChange={(tracking: PanelTracking) => set({ tracking })} options={(['all', 'units', 'counter'] as const).map((value) => option(value, t(`catalogue.panel_tracking_${value}`)))} />
          </Field>
        )}
        <HStack gap="sm">
          <Field label={t('catalogue.panel_price_min')} width="sm">
            <TextInput value={minText} onChange={setMinText} onEnter={applyRange} inputMode="decimal" />
          </Field>
          <Field label={t('catalogue.panel_price_max')} width="sm">
            <TextInput value={maxText} onChange={setMaxText} onEnter={applyRange} inputMode="decimal" />
          </Field>
        </HStack>
        {([['inStockOnly', 'panel_in_stock_only'], ['promotedOnly', 'panel_promoted_only'], ['engravingOnly', 'panel_engraving_only']] as const).map(([key, label]) => (
          <HStack key={key} gap="sm" align="center">
            <Switch checked={filters[key]} onChange={(checked) => set({ [key]: checked })} label={t(`catalogue.${label}`)} />
            <Text>{t(`catalogue.${label}`)}</Text>
          </HStack>
        ))}
      </VStack>
    </Drawer>
  );
}
