import { useQuery, useQueryClient } from '@tanstack/react-query';
import { leafNameOf, type ProductRecord, type ProductSuggestion } from '@tarvo/caisse-core';
import { Plus, Trash2 } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Segmented, Select, Switch, Text, TextInput, pushToast } from '../../components';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { createBarcodeCommitter, createBarcodeLookup, type BarcodeEntry } from './barcode.ts';
import { emptyVariantRow, withScheme, withTracking, type EditorDraft, type VariantRow } from './draft.ts';
import { emptyPackOption, emptyPackSlot, type PackDraft, type PackOptionRow, type PackSlotRow } from './pack-draft.ts';
import { browserCanvas, preparePhoto } from './photo.ts';
import { fetchBarcodeEntry, fetchClassificationTree, fetchProposal, mediaUrl, photoFromBarcode, refreshArticle, removePhoto, uploadPhoto } from './product-writer.ts';
import { fileSignature, type ProductEditorState } from './use-product-editor.ts';
import { documentFileRefusal, PRODUCT_DOCUMENT_LIMIT, isAttachableUrl, type ProductDocumentKind } from '@tarvo/caisse-core';
import './editor.css';

interface SectionProps {
  editor: ProductEditorState;
  product: ProductRecord | null;
}

function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="tv-product-editor__section" data-testid={testId}>
      <Text as="h3" size="md" weight="semibold">
        {title}
      </Text>
      <div className="tv-product-editor__grid">{children}</div>
    </section>
  );
}

/** A switch with its visible name; the label names the switch and a press on it toggles. */
function SwitchRow({ label, ...props }: { label: string; checked: boolean; onChange(checked: boolean): void; testId?: string }) {
  return (
    <label className="tv-product-editor__switch">
      <Switch {...props} />
      <Text>{label}</Text>
    </label>
  );
}

const errorOf = (editor: ProductEditorState, field: string, text: string | null) => (editor.isMarked(field) ? (text ?? undefined) : undefined);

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

function GeneralSection({ editor, product }: SectionProps) {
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
  const { draft, update } = editor;
  const offers: ReactNode[] = [];
  if (entry.name && draft.name.trim() === '') offers.push(<Button key="name" variant="ghost" size="sm" onClick={() => update({ name: entry.name! })}>{t('product.barcode_use_name', { name: entry.name })}</Button>);
  if (entry.brand && draft.facts.brand.trim() === '') offers.push(<Button key="brand" variant="ghost" size="sm" onClick={() => update({ facts: { ...draft.facts, brand: entry.brand! } })}>{t('product.barcode_use_brand', { brand: entry.brand })}</Button>);
  if (entry.image_url && product) {
    offers.push(
      <Button key="photo" variant="ghost" size="sm" onClick={() => void photoFromBarcode(product.id, draft.barcode.trim()).catch(() => pushToast({ tone: 'error', message: t('product.error_image_not_saved') }))}>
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

/** Until the classification picker lands, a plain list of the tree's bricks. */
function ClassificationSection({ editor }: { editor: ProductEditorState }) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const { draft, update, messageText } = editor;
  const tree = useQuery({ queryKey: queryKey('categories', token, 'gpc', i18n.language), enabled: token !== null, staleTime: Infinity, queryFn: () => fetchClassificationTree(i18n.language) });
  const leaves = useMemo(() => (tree.data ?? []).filter((node) => node.is_leaf).sort((a, b) => a.path.localeCompare(b.path)), [tree.data]);
  const [proposal, setProposal] = useState<ProductSuggestion | null>(null);
  const dismissed = useRef(new Set<string>());
  const name = draft.name.trim();
  const wants = draft.type === 'consumable' && name.length >= 3 && (draft.gpcCategoryId === null || draft.facts.brand.trim() === '');

  const askProposal = () => {
    if (!wants || dismissed.current.has(name)) return;
    const fields = [...(draft.facts.brand.trim() === '' ? ['brand' as const] : []), ...(draft.gpcCategoryId === null ? ['classification' as const] : [])];
    fetchProposal({ name, fields }, i18n.language).then(setProposal, () => setProposal({ classification: { status: 'unavailable', candidates: [], family: null } }));
  };
  useEffect(() => {
    const timer = setTimeout(askProposal, 600);
    return () => clearTimeout(timer);
    // A new proposal is asked when the name settles.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [name, draft.type]);

  const candidates = proposal?.classification?.candidates ?? [];
  const brand = proposal?.brand?.brand;
  const dismiss = () => {
    dismissed.current.add(name);
    setProposal(null);
  };
  const notice = proposal?.classification
    ? ({ unavailable: 'product.proposal_unavailable', unclear_name: 'product.proposal_unclear', nothing: 'product.proposal_nothing', found: null } as const)[proposal.classification.status]
    : null;
  const brandOffered = Boolean(brand) && draft.facts.brand.trim() === '';
  const classificationOffered = draft.gpcCategoryId === null && (candidates.length > 0 || Boolean(proposal?.classification?.family) || notice !== null);
  return (
    <Section title={t('product.section_classification')}>
      <Field label={t('product.classification_label')} error={errorOf(editor, 'classification', messageText)} hint={t('product.classification_hint')}>
        <Select
          options={leaves.map((node) => ({ value: String(node.id), label: node.path }))}
          value={draft.gpcCategoryId === null ? null : String(draft.gpcCategoryId)}
          onChange={(id) => update({ gpcCategoryId: Number(id), categoryCode: leaves.find((node) => node.id === Number(id))?.category_code ?? '' })}
          placeholder={t('product.classification_placeholder')}
          emptyText={tree.isError ? t('product.proposal_unavailable') : t('product.classification_empty')}
          testId="product-classification"
        />
      </Field>
      {wants && proposal && !dismissed.current.has(name) && (brandOffered || classificationOffered) && (
        <Callout tone="info" testId="product-proposal" action={<Button variant="ghost" size="sm" onClick={dismiss}>{t('product.proposal_dismiss')}</Button>}>
          {brandOffered && (
            <Button variant="ghost" size="sm" onClick={() => update({ facts: { ...draft.facts, brand: brand! } })}>{t('product.proposal_brand', { brand })}</Button>
          )}
          {classificationOffered &&
            candidates.map((candidate) => (
              <Button key={candidate.gpc_category_id} variant="ghost" size="sm" onClick={() => update({ gpcCategoryId: candidate.gpc_category_id, categoryCode: candidate.category_code ?? '' })}>
                {t('product.proposal_classification', { name: leafNameOf(candidate) })}
              </Button>
            ))}
          {classificationOffered && candidates.length === 0 && proposal.classification?.family && <Text tone="muted">{t('product.proposal_family', { path: proposal.classification.family.path })}</Text>}
          {classificationOffered && candidates.length === 0 && notice && <Text tone="muted">{t(notice)}</Text>}
        </Callout>
      )}
    </Section>
  );
}

function StockSection({ editor, product }: SectionProps) {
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
        <Field label={t('product.stock_label')} error={errorOf(editor, 'stock', messageText)} hint={product ? t('product.stock_by_movements') : undefined} width="sm">
          <TextInput value={draft.stock} onChange={(stock) => update({ stock })} disabled={product !== null} inputMode="numeric" testId="product-stock-qty" />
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

function PackSection({ editor }: { editor: ProductEditorState }) {
  const { t } = useTranslation();
  const { draft, update, messageText, catalogue } = editor;
  const { pack } = draft;
  const setPack = (change: (current: PackDraft) => PackDraft) => update((current) => ({ ...current, pack: change(current.pack) }));
  const setSlot = (key: string, change: (slot: PackSlotRow) => PackSlotRow) => setPack((current) => ({ ...current, slots: current.slots.map((slot) => (slot.key === key ? change(slot) : slot)) }));
  const setOption = (slotKey: string, optionKey: string, change: Partial<PackOptionRow>) =>
    setSlot(slotKey, (slot) => ({ ...slot, options: slot.options.map((option) => (option.key === optionKey ? { ...option, ...change } : option)) }));
  const choices = catalogue.filter((article) => article.type !== 'pack' && article.for_sale && article.archived_at === null).map((article) => ({ value: article.id, label: article.name }));
  const modes = [
    { value: 'components' as const, label: t('product.pack_mode_components') },
    { value: 'fixed' as const, label: t('product.pack_mode_fixed') },
  ];
  const fixed = pack.pricingMode === 'fixed';
  return (
    <Section title={t('product.section_pack')} testId="product-pack">
      <Field label={t('product.pack_mode_label')} composite>
        <Segmented options={modes} value={pack.pricingMode} onChange={(pricingMode) => setPack((current) => ({ ...current, pricingMode }))} label={t('product.pack_mode_label')} />
      </Field>
      {pack.slots.map((slot, slotIndex) => (
        <div key={slot.key} className="tv-product-editor__slot" data-invalid={editor.isMarked(`slot:${slot.key}`) || undefined} data-testid={`pack-slot-${slotIndex}`}>
          <div className="tv-product-editor__grid">
            <Field label={t('product.pack_slot_name_label')} width="md">
              <TextInput value={slot.name} onChange={(name) => setSlot(slot.key, (current) => ({ ...current, name }))} maxLength={80} testId={`pack-slot-name-${slotIndex}`} />
            </Field>
            <Field label={t('product.pack_slot_quantity_label')} width="xs">
              <TextInput value={slot.quantity} onChange={(quantity) => setSlot(slot.key, (current) => ({ ...current, quantity }))} inputMode="numeric" />
            </Field>
            <Button variant="ghost" size="sm" label={t('product.pack_slot_remove')} onClick={() => setPack((current) => ({ ...current, slots: current.slots.filter((other) => other.key !== slot.key) }))}>
              <Trash2 size={16} />
            </Button>
          </div>
          {slot.options.map((option, optionIndex) => (
            <div key={option.key} className="tv-product-editor__option">
              <Select options={choices} value={option.productId || null} onChange={(productId) => setOption(slot.key, option.key, { productId })} placeholder={t('product.pack_option_placeholder')} testId={`pack-option-${slotIndex}-${optionIndex}`} />
              {fixed && slot.options.length > 1 && (
                <TextInput value={option.extra} onChange={(extra) => setOption(slot.key, option.key, { extra })} placeholder={t('product.pack_extra_placeholder')} aria-label={t('product.pack_extra_placeholder')} inputMode="decimal" />
              )}
              {!fixed && (
                <TextInput value={option.override} onChange={(override) => setOption(slot.key, option.key, { override })} placeholder={t('product.pack_override_placeholder')} aria-label={t('product.pack_override_placeholder')} inputMode="decimal" />
              )}
              <Button variant="ghost" size="sm" label={t('product.pack_option_remove')} onClick={() => setSlot(slot.key, (current) => ({ ...current, options: current.options.filter((other) => other.key !== option.key) }))}>
                <Trash2 size={16} />
              </Button>
            </div>
          ))}
          <Button variant="ghost" size="sm" onClick={() => setSlot(slot.key, (current) => ({ ...current, options: [...current.options, emptyPackOption()] }))} testId={`pack-option-add-${slotIndex}`}>
            <Plus size={16} /> {t('product.pack_option_add')}
          </Button>
          {editor.isMarked(`slot:${slot.key}`) && messageText && <Text tone="danger">{messageText}</Text>}
        </div>
      ))}
      {editor.isMarked('pack') && messageText && <Text tone="danger">{messageText}</Text>}
      <Button variant="secondary" size="sm" onClick={() => setPack((current) => ({ ...current, slots: [...current.slots, emptyPackSlot()] }))} testId="pack-slot-add">
        <Plus size={16} /> {t('product.pack_slot_add')}
      </Button>
    </Section>
  );
}

function ServiceSection({ editor }: { editor: ProductEditorState }) {
  const { t } = useTranslation();
  const { draft, update, messageText } = editor;
  const reasons = (['reparation', 'revision', 'autre'] as const).map((value) => ({ value, label: t(`product.atelier_reason_${value}`) }));
  return (
    <Section title={t('product.section_service')}>
      <Field label={t('product.labour_minutes_label')} error={errorOf(editor, 'labourMinutes', messageText)} width="sm">
        <TextInput value={draft.labourMinutes} onChange={(labourMinutes) => update({ labourMinutes })} inputMode="numeric" />
      </Field>
      <Field label={t('product.atelier_reason_label')} width="md">
        <Select options={reasons} value={draft.atelierReason} onChange={(atelierReason) => update({ atelierReason })} placeholder={t('product.none')} />
      </Field>
    </Section>
  );
}

function FactsSection({ editor }: { editor: ProductEditorState }) {
  const { t } = useTranslation();
  const { draft, update, messageText } = editor;
  const goods = draft.type === 'consumable';
  const pack = draft.type === 'pack';
  const setFact = (change: Partial<EditorDraft['facts']>) => update((current) => ({ ...current, facts: { ...current.facts, ...change } }));
  const text = (field: 'reference' | 'brand' | 'storageLocation' | 'msrp', label: string, width: 'sm' | 'md' = 'md') => (
    <Field label={label} error={errorOf(editor, field, messageText)} width={width}>
      <TextInput value={draft.facts[field]} onChange={(value) => setFact({ [field]: value })} testId={`product-${field}`} />
    </Field>
  );
  const conditions = (['new', 'used', 'refurbished'] as const).map((value) => ({ value, label: t(`product.condition_${value}`) }));
  const expiries = (['best_before', 'use_by', 'end_of_life'] as const).map((value) => ({ value, label: t(`product.expiry_${value}`) }));
  return (
    <Section title={t('product.section_facts')}>
      {text('reference', t('product.reference_label'), 'sm')}
      {text('brand', t('product.brand_label'))}
      {goods && (
        <>
          <Field label={t('product.condition_label')} width="sm">
            <Select options={conditions} value={draft.facts.condition} onChange={(condition) => setFact({ condition })} placeholder={t('product.none')} />
          </Field>
          <Field label={t('product.model_year_label')} error={errorOf(editor, 'modelYear', messageText)} width="xs">
            <TextInput value={draft.facts.modelYear} onChange={(modelYear) => setFact({ modelYear })} inputMode="numeric" />
          </Field>
        </>
      )}
      {!pack && text('msrp', t('product.msrp_label'), 'sm')}
      {!pack && text('storageLocation', t('product.storage_location_label'))}
      {goods && (
        <>
          <Field label={t('product.expiry_kind_label')} width="sm">
            <Select options={expiries} value={draft.facts.expiryKind} onChange={(expiryKind) => setFact({ expiryKind })} placeholder={t('product.none')} />
          </Field>
          {draft.facts.expiryKind === 'end_of_life' && (
            <Field label={t('product.service_life_label')} error={errorOf(editor, 'serviceLifeYears', messageText)} width="xs">
              <TextInput value={draft.facts.serviceLifeYears} onChange={(serviceLifeYears) => setFact({ serviceLifeYears })} inputMode="decimal" />
            </Field>
          )}
        </>
      )}
      <Field label={t('product.internal_note_label')}>
        <TextInput value={draft.facts.internalNote} onChange={(internalNote) => setFact({ internalNote })} maxLength={2000} />
      </Field>
      {!pack && (
        <>
          <Field label={t('product.document_mention_label')} hint={t('product.document_mention_hint')}>
            <TextInput value={draft.facts.documentMention} onChange={(documentMention) => setFact({ documentMention })} maxLength={500} />
          </Field>
          <SwitchRow checked={draft.facts.handoverRequired} onChange={(handoverRequired) => setFact({ handoverRequired })} label={t('product.handover_required_label')} />
        </>
      )}
    </Section>
  );
}

function SaleSection({ editor }: { editor: ProductEditorState }) {
  const { t } = useTranslation();
  const { draft, update, messageText } = editor;
  const goods = draft.type === 'consumable';
  const ages = (['alcohol', 'tobacco', 'adult'] as const).map((value) => ({ value, label: t(`product.age_${value}`) }));
  const schemes = [
    { value: 'normal' as const, label: t('product.vat_scheme_normal') },
    { value: 'margin' as const, label: t('product.vat_scheme_margin') },
  ];
  return (
    <Section title={t('product.section_sale')}>
      <SwitchRow checked={draft.forSale} onChange={(forSale) => update({ forSale })} label={t('product.channels.for_sale')} testId="product-for-sale" />
      <SwitchRow checked={draft.forRental} onChange={(forRental) => update({ forRental })} label={t('product.channels.for_rental')} />
      {editor.isMarked('channels') && messageText && <Text tone="danger">{messageText}</Text>}
      {goods && (
        <>
          <SwitchRow checked={draft.tracksUnits} onChange={(tracks) => update((current) => withTracking(current, tracks))} label={t('product.tracks_units_label')} />
          <SwitchRow checked={draft.engravingRequired} onChange={(engravingRequired) => update((current) => ({ ...current, engravingRequired, tracksUnits: current.tracksUnits || engravingRequired }))} label={t('product.engraving_required_label')} />
          <Field label={t('product.vat_scheme_label')} error={errorOf(editor, 'vatScheme', messageText)} composite>
            <Segmented options={schemes} value={draft.vatScheme} onChange={(scheme) => update((current) => withScheme(current, scheme))} label={t('product.vat_scheme_label')} />
          </Field>
        </>
      )}
      <Field label={t('product.age_restriction_label')} width="sm">
        <Select options={ages} value={draft.ageRestriction} onChange={(ageRestriction) => update({ ageRestriction })} placeholder={t('product.none')} />
      </Field>
      <Callout tone="info">{t('product.suppliers_unavailable')}</Callout>
    </Section>
  );
}

function PhotoSection({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [refusal, setRefusal] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [preview, setPreview] = useState<string | null>(null);
  useEffect(() => () => void (preview && URL.revokeObjectURL(preview)), [preview]);
  const staged = editor.photo;
  const shown = staged?.kind === 'remove' ? null : (preview ?? (product?.image_url ? mediaUrl(product.image_url) : null));
  const refreshed = () => product && refreshArticle(queryClient, product.id);

  const choose = async (file: File) => {
    setRefusal(null);
    setBusy(true);
    try {
      const prepared = await preparePhoto(file, browserCanvas);
      if (!prepared.ok) {
        setRefusal(t(prepared.refusal));
        return;
      }
      if (product) {
        await uploadPhoto(product.id, prepared.photo);
        refreshed();
      } else {
        editor.setPhoto({ kind: 'set', photo: prepared.photo, signature: fileSignature(file) });
      }
      setPreview(URL.createObjectURL(prepared.photo.file));
    } catch {
      setRefusal(t('product.error_image_not_saved'));
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    setPreview(null);
    if (!product) return editor.setPhoto(null);
    try {
      await removePhoto(product.id);
      refreshed();
    } catch {
      setRefusal(t('product.error_message'));
    }
  };
  return (
    <Section title={t('product.section_photo')}>
      <div className="tv-product-editor__photo">
        {shown ? <img src={shown} alt={t('product.photo_alt')} /> : <Text tone="muted">{t('product.photo_none')}</Text>}
      </div>
      <label className="tv-product-editor__file">
        <input type="file" accept="image/jpeg,image/png,image/webp" disabled={busy} onChange={(event) => event.target.files?.[0] && void choose(event.target.files[0])} data-testid="product-photo-input" />
        {t('image_input.choose')}
      </label>
      {shown && (
        <Button variant="ghost" size="sm" onClick={() => void remove()}>
          {t('image_input.remove')}
        </Button>
      )}
      {(refusal || (editor.isMarked('photo') && editor.messageText)) && <Text tone="danger">{refusal ?? editor.messageText}</Text>}
    </Section>
  );
}

function DocumentsSection({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const [refusal, setRefusal] = useState<string | null>(null);
  const [url, setUrl] = useState('');
  const [kind, setKind] = useState<ProductDocumentKind>('notice');
  const kinds = (['notice', 'declaration_ce', 'other'] as const).map((value) => ({ value, label: t(`product_documents.kinds.${value}`) }));
  const room = PRODUCT_DOCUMENT_LIMIT - editor.documents.length;
  const stage = (document: (typeof editor.documents)[number]) => {
    if (room <= 0) return setRefusal(t('product_documents.error_limit'));
    setRefusal(null);
    editor.setDocuments([...editor.documents, document]);
  };
  const chooseFile = (file: File) => {
    const refused = documentFileRefusal(file);
    if (refused) return setRefusal(t({ FILE_EMPTY: 'product_documents.reject_empty', FILE_TOO_LARGE: 'product_documents.reject_size', FILE_NOT_PDF: 'product_documents.reject_type' }[refused]));
    stage({ kind, file });
  };
  return (
    <Section title={t('product_documents.title')}>
      {product && <Text tone="muted">{t('product_documents.attached_after_save')}</Text>}
      <Field label={t('product_documents.kind_label')} width="sm">
        <Select options={kinds} value={kind} onChange={setKind} />
      </Field>
      <label className="tv-product-editor__file">
        <input type="file" accept="application/pdf" onChange={(event) => event.target.files?.[0] && chooseFile(event.target.files[0])} />
        {t('product_documents.add_file')}
      </label>
      <Field label={t('product_documents.link_label')}>
        <TextInput value={url} onChange={setUrl} placeholder="https://" onEnter={() => (isAttachableUrl(url.trim()) ? (stage({ kind, url: url.trim(), label: '' }), setUrl('')) : setRefusal(t('product_documents.error_url')))} />
      </Field>
      {editor.documents.map((document, index) => (
        <div key={index} className="tv-product-editor__staged">
          <Text>{'file' in document ? document.file.name : document.url}</Text>
          <Button variant="ghost" size="sm" label={t('product_documents.remove')} onClick={() => editor.setDocuments(editor.documents.filter((_, other) => other !== index))}>
            <Trash2 size={16} />
          </Button>
        </div>
      ))}
      {(refusal || (editor.isMarked('documents') && editor.messageText)) && <Text tone="danger">{refusal ?? editor.messageText}</Text>}
    </Section>
  );
}

/** The fields of the editor, laid out for the page or the drawer. */
export function ProductEditorFields({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const { draft } = editor;
  const unplaced = editor.messageText && !['name', 'barcode', 'price', 'vatRate', 'purchasePrice', 'ecoPart', 'classification', 'stock', 'variants', 'channels', 'photo', 'documents', 'reference', 'brand', 'modelYear', 'msrp', 'serviceLifeYears', 'labourMinutes', 'reorderPoint', 'reorderQuantity', 'vatScheme', 'pack'].some((field) => editor.isMarked(field)) && !editor.marks.some((mark) => mark.startsWith('variant:') || mark.startsWith('slot:'));
  return (
    <div className="tv-product-editor__fields">
      {unplaced && (
        <Callout tone="error" testId="product-error">
          {editor.messageText}
        </Callout>
      )}
      <GeneralSection editor={editor} product={product} />
      {draft.type === 'consumable' && <ClassificationSection editor={editor} />}
      {draft.type === 'pack' ? <PackSection editor={editor} /> : <StockSection editor={editor} product={product} />}
      {draft.type === 'service' && <ServiceSection editor={editor} />}
      <FactsSection editor={editor} />
      {draft.type !== 'pack' && <SaleSection editor={editor} />}
      <PhotoSection editor={editor} product={product} />
      {draft.type !== 'pack' && <DocumentsSection editor={editor} product={product} />}
    </div>
  );
}
