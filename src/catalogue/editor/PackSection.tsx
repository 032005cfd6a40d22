import { Plus, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Field, Segmented, Select, Text, TextInput } from '../../components';
import { Section } from './editor-parts.tsx';
import { emptyPackOption, emptyPackSlot, type PackDraft, type PackOptionRow, type PackSlotRow } from './pack-draft.ts';
import type { ProductEditorState } from './use-product-editor.ts';

export function PackSection({ editor }: { editor: ProductEditorState }) {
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
