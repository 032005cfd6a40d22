import { useTranslation } from 'react-i18next';
import { Callout, Field, Segmented, Select, Text, TextInput } from '../../components';
import { withScheme, withTracking, type EditorDraft } from './draft.ts';
import { errorOf, Section, SwitchRow } from './editor-parts.tsx';
import type { ProductEditorState } from './use-product-editor.ts';

export function ServiceSection({ editor }: { editor: ProductEditorState }) {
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

export function FactsSection({ editor }: { editor: ProductEditorState }) {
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

export function SaleSection({ editor }: { editor: ProductEditorState }) {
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
