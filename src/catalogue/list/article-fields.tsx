import type { ProductRecord } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import { Badge, Text } from '../../components';
import type { Field } from '../../list-view/columns.ts';
import type { TableSort } from '../../list-view/DataTable';
import { formatMoney, formatPercentage } from '../../money';
import { countedStock, effectiveSort, shownPrice, type ListSort, type ListStatus } from './list-state.ts';

/** The article list's columns; each sortable one sorts the service's way of the same name. */
export function articleFields(t: TFunction, labelOf: (code: string) => string | undefined, status: ListStatus): Field<ProductRecord>[] {
  const sortable = (id: string) => effectiveSort(`${id}_asc` as ListSort, status) === `${id}_asc`;
  const category = (product: ProductRecord) => (product.category_code ? (labelOf(product.category_code) ?? product.category_code) : null);
  return [
    {
      id: 'name',
      label: t('catalogue.column_name'),
      type: 'text',
      value: (product) => product.name,
      render: (product) => <ArticleName product={product} t={t} />,
      required: true,
      priority: 1,
      width: 'flex',
      sortable: sortable('name'),
    },
    { id: 'category', label: t('catalogue.column_category'), type: 'record', value: category, render: (product) => category(product) ?? '—', defaultVisible: true, priority: 2, width: 180, sortable: sortable('category') },
    { id: 'brand', label: t('catalogue.brand_label'), type: 'text', value: (product) => product.brand, priority: 3, width: 160, sortable: sortable('brand') },
    {
      id: 'price',
      label: t('catalogue.column_price'),
      type: 'money',
      value: shownPrice,
      render: (product) => {
        const price = shownPrice(product);
        return price === null ? '—' : formatMoney(price);
      },
      defaultVisible: true,
      priority: 1,
      width: 120,
      sortable: sortable('price'),
    },
    {
      id: 'stock',
      label: t('catalogue.column_stock'),
      type: 'number',
      value: countedStock,
      render: (product) => {
        const stock = countedStock(product);
        return stock === null ? <Text tone="muted">{t('catalogue.stock_untracked')}</Text> : <Text tone={stock <= 0 ? 'danger' : 'default'}>{stock}</Text>;
      },
      defaultVisible: true,
      priority: 1,
      width: 110,
      sortable: sortable('stock'),
    },
    {
      id: 'vat',
      label: t('catalogue.column_vat'),
      type: 'number',
      value: (product) => product.vat_rate,
      render: (product) => (product.vat_rate === null ? '—' : formatPercentage(product.vat_rate)),
      defaultVisible: true,
      priority: 3,
      width: 90,
      sortable: sortable('vat'),
    },
  ];
}

function ArticleName({ product, t }: { product: ProductRecord; t: TFunction }) {
  const details = [product.brand, product.reference, product.variants.length > 0 ? t('catalogue.variant_count', { count: product.variants.length }) : null].filter(Boolean);
  return (
    <div className="tv-catalogue-list__name">
      <div>
        <Text weight="semibold">{product.name}</Text> {product.needs_completion && <Badge tone="warning">{t('catalogue.badge_to_complete')}</Badge>}
      </div>
      {details.length > 0 && <Text as="div" size="caption" tone="muted">{details.join(' · ')}</Text>}
    </div>
  );
}

/** The table's sort of a list sort, when it is one column's order (`recent` and the sales orders are not). */
export function tableSortOf(sort: ListSort): TableSort | null {
  const match = /^(name|category|brand|price|stock|vat)_(asc|desc)$/.exec(sort);
  return match ? { field: match[1]!, dir: match[2] as TableSort['dir'] } : null;
}

export const listSortOf = (sort: TableSort) => `${sort.field}_${sort.dir}` as ListSort;
