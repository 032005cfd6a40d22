import { type MoneyInput, type ProductRecord } from '@tarvo/caisse-core';
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Drawer, Field, HStack, Segmented, Select, Spinner, Switch, Text, TextInput, VStack, type SelectOption } from '../../components';
import { formatMoney, formatMoneyWithoutSymbol, MoneyField, parseMoney } from '../../money';
import type { ShopCategory } from '../taxonomy/taxonomy.api.ts';
import { brandsOffered, modelYearsOffered } from '../list/list-state.ts';
import '../catalogue.css';
import { useTillKeys } from '../../till/keys/use-till-keys.ts';
import { GRID_KEYS, gridStep } from './grid-step.ts';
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
  /** Its keys (`/` search, Escape to clear it, arrows across the tiles) while it is what the counter shows. */
  keysActive?: boolean;
}

const ALL = '';

/** The till's catalogue: the whole cached catalogue, searched, filtered and sorted here. */
export function CataloguePanel({ products: cached, categories = [], held, onPick, displayPrice, sales, keysActive = false }: CataloguePanelProps) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [kind, setKind] = useState<PanelKind>(readPanelKind);
  const [sort, setSort] = useState<PanelSort>(readPanelSort);
  const [storedFilters, setFilters] = useState<PanelFilters>(readPanelFilters);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const tiles = useRef<HTMLDivElement>(null);
  // Escape is the search's only while there is one to clear; otherwise it stays the screen's (a new sale).
  useTillKeys(keysActive ? { '/': () => searchField.current?.focus(), ...(search ? { Escape: () => setSearch('') } : {}), ...arrowKeys(tiles) } : null);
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
        <TextInput ref={searchField} value={search} onChange={setSearch} onEscape={() => setSearch('')} placeholder={t('catalogue.panel_search')} aria-label={t('catalogue.panel_search')} testId="catalogue-panel-search" />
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

      <div className="tv-catalogue-panel__tiles" ref={tiles}>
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

/** Arrows move the focus across the tiles, row by row; from outside the grid they enter it at its first tile. */
function arrowKeys(grid: { current: HTMLElement | null }) {
  const move = (key: (typeof GRID_KEYS)[number]) => {
    const buttons = [...(grid.current?.querySelectorAll<HTMLElement>('.tv-catalogue-tile') ?? [])];
    const at = buttons.indexOf(document.activeElement as HTMLElement);
    const columns = Math.max(1, buttons.filter((button) => button.offsetTop === buttons[0]?.offsetTop).length);
    buttons[at < 0 ? 0 : gridStep(at, key, columns, buttons.length)]?.focus();
  };
  return Object.fromEntries(GRID_KEYS.map((key) => [key, () => move(key)]));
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
  const [minText, setMinText] = useState(filters.minCents === null ? '' : formatMoneyWithoutSymbol(filters.minCents));
  const [maxText, setMaxText] = useState(filters.maxCents === null ? '' : formatMoneyWithoutSymbol(filters.maxCents));
  const minInput = parseMoney(minText);
  const maxInput = parseMoney(maxText);
  const cents = (input: MoneyInput) => (input.kind === 'amount' ? input.cents : null);
  /** A refused bound is shown under its field and the range waits for it: false when nothing was applied. */
  const applyRange = (): boolean => {
    if (minInput.kind === 'refused' || maxInput.kind === 'refused') return false;
    const minCents = cents(minInput);
    const maxCents = cents(maxInput);
    set(minCents !== null && maxCents !== null && minCents > maxCents ? { minCents: null, maxCents: null } : { minCents, maxCents });
    return true;
  };

  return (
    <Drawer
      open
      onClose={() => {
        if (applyRange()) onClose();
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
          <MoneyField label={t('catalogue.panel_price_min')} value={minText} onChange={setMinText} input={minInput} onEnter={applyRange} testId="catalogue-panel-price-min" />
          <MoneyField label={t('catalogue.panel_price_max')} value={maxText} onChange={setMaxText} input={maxInput} onEnter={applyRange} testId="catalogue-panel-price-max" />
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
