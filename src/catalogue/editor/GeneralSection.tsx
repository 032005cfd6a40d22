import { useQueryClient } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Segmented, TextInput, pushToast } from '../../components';
import { createBarcodeCommitter, createBarcodeLookup, type BarcodeEntry } from './barcode.ts';
import { errorOf, Section, type SectionProps } from './editor-parts.tsx';
import { fetchBarcodeEntry, photoFromBarcode, refreshArticle } from './product-writer.ts';
import type { ProductEditorState } from './use-product-editor.ts';

/** Barcode lookups are shared by every editor of the run: a code is asked once. */
let sharedLookup: ((code: string) => Promise<BarcodeEntry | null>) | null = null;
let lookupLanguage = '';
function lookupFor(language: string) {
  if (!sharedLookup || lookupLanguage !== language) {
    lookupLanguage = language;
    sharedLookup = createBarcodeLookup((code) => fetchBarcodeEntry(code, language));
  }
  return sharedLookup;
}

export function GeneralSection({ editor, product }: SectionProps) {
  const { t, i18n } = useTranslation();
  const { draft, update, messageText } = editor;
  const [entry, setEntry] = useState<BarcodeEntry | null>(null);
  const committer = useRef<ReturnType<typeof createBarcodeCommitter> | null>(null);
  committer.current ??= createBarcodeCommitter((code) => {
    void lookupFor(i18n.language)(code).then(setEntry);
  });
  useEffect(() => {
    committer.current?.reset(draft.barcode);
    return () => committer.current?.dispose();
    // The starting code counts as committed; later typing is the committer's.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const typeOptions = [
    { value: 'consumable' as const, label: t('product.type_consumable') },
    { value: 'service' as const, label: t('product.type_service') },
    { value: 'pack' as const, label: t('product.type_pack') },
  ];
  return (
    <Section title={t('product.section_general')}>
      {!product && (
        <Field label={t('product.type_label')} composite>
          <Segmented options={typeOptions} value={draft.type} onChange={(type) => update({ type })} label={t('product.type_label')} />
        </Field>
      )}
      <Field label={t('product.name_label')} error={errorOf(editor, 'name', messageText)}>
        <TextInput value={draft.name} onChange={(name) => update({ name })} testId="product-name" maxLength={200} />
      </Field>
      <Field label={t('product.barcode_label')} error={errorOf(editor, 'barcode', messageText)} width="md">
        <TextInput
          value={draft.barcode}
          onChange={(barcode) => {
            update({ barcode });
            committer.current?.typed(barcode);
          }}
          onBlur={() => committer.current?.left(draft.barcode)}
          testId="product-barcode"
          inputMode="numeric"
        />
      </Field>
      {entry && <BarcodeOffer entry={entry} editor={editor} product={product} />}
      <PriceFields editor={editor} />
    </Section>
  );
}

function BarcodeOffer({ entry, editor, product }: { entry: BarcodeEntry } & SectionProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { draft, update } = editor;
  const offers: ReactNode[] = [];
  if (entry.name && draft.name.trim() === '') offers.push(<Button key="name" variant="ghost" size="sm" onClick={() => update({ name: entry.name! })}>{t('product.barcode_use_name', { name: entry.name })}</Button>);
  if (entry.brand && draft.facts.brand.trim() === '') offers.push(<Button key="brand" variant="ghost" size="sm" onClick={() => update({ facts: { ...draft.facts, brand: entry.brand! } })}>{t('product.barcode_use_brand', { brand: entry.brand })}</Button>);
  if (entry.gpc_category_id && draft.gpcCategoryId === null) {
    offers.push(<Button key="classification" variant="ghost" size="sm" onClick={() => update({ gpcCategoryId: entry.gpc_category_id! })}>{t('product.barcode_use_classification')}</Button>);
  }
  if (entry.image_url) {
    const code = draft.barcode.trim();
    // On a saved article the photo is taken at once; a new article takes it once stored.
    const usePhoto = product
      ? () => void photoFromBarcode(product.id, code).then(() => refreshArticle(queryClient, product.id), () => pushToast({ tone: 'error', message: t('product.error_image_not_saved') }))
      : () => editor.setPhoto({ kind: 'barcode', barcode: code, signature: `barcode:${code}` });
    offers.push(
      <Button key="photo" variant="ghost" size="sm" onClick={usePhoto}>
        {t('product.barcode_use_photo')}
      </Button>,
    );
  }
  if (offers.length === 0) return null;
  return <Callout tone="info">{offers}</Callout>;
}

function PriceFields({ editor }: { editor: ProductEditorState }) {
  const { t } = useTranslation();
  const { draft, update, messageText } = editor;
  const amount = (field: 'price' | 'purchasePrice' | 'ecoPart', label: string, testId: string) => (
    <Field label={label} error={errorOf(editor, field, messageText)} width="sm">
      <TextInput value={draft[field]} onChange={(value) => update({ [field]: value })} inputMode="decimal" testId={testId} />
    </Field>
  );
  if (draft.type === 'pack') return amount('price', t(draft.pack.pricingMode === 'fixed' ? 'product.pack_fixed_price_label' : 'product.price_label'), 'product-price');
  return (
    <>
      {amount('price', t('product.price_label'), 'product-price')}
      <Field label={t('product.vat_rate_label')} error={errorOf(editor, 'vatRate', messageText)} width="xs">
        <TextInput value={draft.vatRate} onChange={(vatRate) => update({ vatRate })} inputMode="decimal" testId="product-vat-rate" />
      </Field>
      {amount('purchasePrice', t('product.purchase_price_label'), 'product-purchase-price')}
      {amount('ecoPart', t('product.eco_part_label'), 'product-eco-part')}
    </>
  );
}
