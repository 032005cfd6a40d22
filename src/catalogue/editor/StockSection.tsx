import { Plus, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Field, Segmented, Text, TextInput } from '../../components';
import { emptyVariantRow, type VariantRow } from './draft.ts';
import { errorOf, Section, type SectionProps } from './editor-parts.tsx';

export function StockSection({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const { draft, update, messageText } = editor;
  const service = draft.type === 'service';
  const setRow = (key: string, change: Partial<VariantRow>) => update((current) => ({ ...current, variants: current.variants.map((row) => (row.key === key ? { ...row, ...change } : row)) }));
  const modes = [
    { value: 'simple' as const, label: t('product.stock_mode_simple') },
    { value: 'variants' as const, label: t('product.stock_mode_variants') },
  ];
  return (
    <Section title={t(service ? 'product.section_variants' : 'product.section_stock')} testId="product-stock">
      <Field label={t('product.stock_mode_label')} composite>
        <Segmented
          options={modes}
          value={draft.stockMode}
          onChange={(stockMode) => update((current) => ({ ...current, stockMode, variants: stockMode === 'variants' && current.variants.length === 0 ? [emptyVariantRow()] : current.variants }))}
          label={t('product.stock_mode_label')}
        />
      </Field>
      {draft.stockMode === 'simple' && !service && (
        <Field label={t('product.stock_label')} error={errorOf(editor, 'stock', messageText)} hint={product ? t('product.stock_by_movements') : editor.stockBySupply ? t('product.stock_by_supply') : undefined} width="sm">
          <TextInput value={draft.stock} onChange={(stock) => update({ stock })} disabled={product !== null || editor.stockBySupply} inputMode="numeric" testId="product-stock-qty" />
        </Field>
      )}
      {draft.stockMode === 'variants' && (
        <>
          <Field label={t('product.variant_dimension_label')} width="md">
            <TextInput value={draft.variantDimension} onChange={(variantDimension) => update({ variantDimension })} placeholder={t('product.variant_dimension_placeholder')} />
          </Field>
          <div className="tv-product-editor__rows" role="table" aria-label={t('product.section_variants')}>
            {draft.variants.map((row, index) => (
              <div key={row.key} role="row" className="tv-product-editor__row" data-invalid={editor.isMarked(`variant:${row.key}`) || undefined} data-testid={`variant-row-${index}`}>
                <TextInput value={row.label} onChange={(label) => setRow(row.key, { label })} placeholder={t('product.variant_label')} aria-label={t('product.variant_label')} testId={`variant-label-${index}`} />
                <TextInput value={row.barcode} onChange={(barcode) => setRow(row.key, { barcode })} placeholder={t('product.barcode_label')} aria-label={t('product.barcode_label')} testId={`variant-barcode-${index}`} />
                {service ? (
                  <TextInput value={row.labour} onChange={(labour) => setRow(row.key, { labour })} placeholder={t('product.labour_minutes_label')} aria-label={t('product.labour_minutes_label')} inputMode="numeric" />
                ) : (
                  <TextInput
                    value={row.stock}
                    onChange={(stock) => setRow(row.key, { stock })}
                    disabled={row.id !== undefined}
                    placeholder={t('product.stock_label')}
                    aria-label={t('product.stock_label')}
                    inputMode="numeric"
                    testId={`variant-stock-${index}`}
                  />
                )}
                <TextInput value={row.price} onChange={(price) => setRow(row.key, { price })} placeholder={t('product.variant_price_placeholder')} aria-label={t('product.price_label')} inputMode="decimal" />
                <Button variant="ghost" size="sm" label={t('product.variant_remove')} onClick={() => update((current) => ({ ...current, variants: current.variants.filter((other) => other.key !== row.key) }))}>
                  <Trash2 size={16} />
                </Button>
              </div>
            ))}
            {(editor.isMarked('variants') || draft.variants.some((row) => editor.isMarked(`variant:${row.key}`))) && messageText && <Text tone="danger">{messageText}</Text>}
            <Button variant="secondary" size="sm" onClick={() => update((current) => ({ ...current, variants: [...current.variants, emptyVariantRow()] }))} testId="variant-add">
              <Plus size={16} /> {t('product.variant_add')}
            </Button>
          </div>
        </>
      )}
      {!service && (
        <>
          <Field label={t('product.reorder_point_label')} error={errorOf(editor, 'reorderPoint', messageText)} width="xs">
            <TextInput value={draft.reorderPoint} onChange={(reorderPoint) => update({ reorderPoint })} inputMode="numeric" />
          </Field>
          <Field label={t('product.reorder_quantity_label')} error={errorOf(editor, 'reorderQuantity', messageText)} width="xs">
            <TextInput value={draft.reorderQuantity} onChange={(reorderQuantity) => update({ reorderQuantity })} inputMode="numeric" />
          </Field>
        </>
      )}
    </Section>
  );
}
