import { checkFixedPackFloor, formatAmount, parseMoneyInput, type CurrencyCode, type PackCompositionRecord } from '@tarvo/caisse-core';
import type { EditorDraft } from './draft.ts';
import { amountText, newRowKey } from './draft-text.ts';
import type { Checked, SaveContext, SavePlan } from './save-body.ts';

// A pack as the editor holds it: slots of interchangeable articles, amounts as typed.

export interface PackOptionRow {
  key: string;
  productId: string;
  /** Components mode: the option's own price in the pack. */
  override: string;
  /** Fixed mode: what choosing this option adds (may be negative). */
  extra: string;
}

export interface PackSlotRow {
  key: string;
  id?: string;
  name: string;
  quantity: string;
  options: PackOptionRow[];
}

export interface PackDraft {
  pricingMode: 'components' | 'fixed';
  slots: PackSlotRow[];
}

/** What the pack save reads of an option's article. */
export interface PackArticle {
  name: string;
  price_cents: number | null;
  eco_part_ttc_cents: number;
}


export const emptyPackOption = (productId = ''): PackOptionRow => ({ key: newRowKey(), productId, override: '', extra: '' });
export const emptyPackSlot = (): PackSlotRow => ({ key: newRowKey(), name: '', quantity: '1', options: [] });

export function packDraftOf(pack: PackCompositionRecord | null): PackDraft {
  if (!pack) return { pricingMode: 'components', slots: [emptyPackSlot()] };
  return {
    pricingMode: pack.pricing_mode,
    slots: pack.slots.map((slot) => ({
      key: newRowKey(),
      ...(slot.id ? { id: slot.id } : {}),
      name: slot.name,
      quantity: String(slot.quantity),
      options: slot.options.map((option) => ({ key: newRowKey(), productId: option.product_id, override: amountText(option.price_override_cents), extra: amountText(option.extra_cents) })),
    })),
  };
}

type SlotReading = { slotQuantity: number; options: { productId: string; override: number | null; extra: number }[] };

const fault = (key: string, field = 'pack', params?: Record<string, string | number>) => ({ ok: false as const, fault: { key, field, ...(params ? { params } : {}) } });

/** An amount that may be negative (extras lower or raise the pack's price). */
function signedAmount(text: string, currency: CurrencyCode): number | null | 'unreadable' {
  const trimmed = text.trim();
  const negative = trimmed.startsWith('-');
  const read = parseMoneyInput(negative ? trimmed.slice(1) : trimmed, currency);
  if (read.kind === 'absent') return negative ? 'unreadable' : null;
  if (read.kind !== 'amount') return 'unreadable';
  return negative ? -read.cents : read.cents;
}

function readSlots(pack: PackDraft, currency: CurrencyCode): Checked<SlotReading[]> {
  if (pack.slots.length === 0) return fault('product.pack_error_no_slot');
  const slots: SlotReading[] = [];
  for (const slot of pack.slots) {
    const field = `slot:${slot.key}`;
    const name = slot.name.trim();
    if (name === '' || name.length > 80) return fault('product.pack_error_slot_name', field);
    const quantity = /^\d+$/.test(slot.quantity.trim()) ? Number(slot.quantity.trim()) : NaN;
    if (!(quantity >= 1 && quantity <= 99)) return fault('product.pack_error_slot_quantity', field);
    const options = slot.options.filter((option) => option.productId !== '');
    if (options.length === 0) return fault('product.pack_error_slot_without_option', field);
    if (new Set(options.map((option) => option.productId)).size !== options.length) return fault('product.pack_error_option_twice', field);
    const read: SlotReading['options'] = [];
    for (const option of options) {
      const override = signedAmount(option.override, currency);
      if (override === 'unreadable' || (override !== null && override < 0)) return fault('product.pack_error_override', field);
      const extra = signedAmount(option.extra, currency);
      if (extra === 'unreadable') return fault('product.pack_error_extra', field);
      read.push({ productId: option.productId, override, extra: extra ?? 0 });
    }
    slots.push({ slotQuantity: quantity, options: read });
  }
  return { ok: true, value: slots };
}

/**
 * The save of a pack: its draft checked first, then a fixed price against the cheapest choice of
 * every slot, then the body with slots and options in their order.
 */
export function planPackSave(draft: EditorDraft, pack: PackDraft, context: SaveContext & { locale: string | null; articleOf(id: string): PackArticle | undefined }): Checked<SavePlan> {
  const { currency } = context;
  const price = parseMoneyInput(draft.price, currency);
  if (price.kind === 'refused') return fault('product.error_message', 'price');
  if (draft.name.trim() === '') return fault('product.error_name_required', 'name');
  const slots = readSlots(pack, currency);
  if (!slots.ok) return slots;
  const fixed = pack.pricingMode === 'fixed';
  if (fixed && price.kind !== 'amount') return fault('product.pack_error_fixed_price_required', 'price');

  if (fixed && price.kind === 'amount') {
    const floorSlots = slots.value.map((slot) => ({
      slotQuantity: slot.slotQuantity,
      options: slot.options.map((option) => ({
        unitPriceCents: context.articleOf(option.productId)?.price_cents ?? null,
        extraCents: slot.options.length > 1 ? option.extra : 0,
        ecoPartCents: context.articleOf(option.productId)?.eco_part_ttc_cents ?? 0,
      })),
    }));
    const breach = checkFixedPackFloor(price.cents, floorSlots, currency);
    if (breach) {
      const lowering = breach.optionIndexes
        .map((optionIndex, slotIndex) => ({ slot: slots.value[slotIndex]!, option: slots.value[slotIndex]!.options[optionIndex]! }))
        .filter(({ slot, option }) => slot.options.length > 1 && option.extra < 0)
        .map(({ option }) => context.articleOf(option.productId)?.name ?? option.productId);
      const amounts = { total: formatAmount(breach.totalCents, currency, context.locale), floor: formatAmount(breach.floorCents, currency, context.locale) };
      if (lowering.length === 0) return fault('product.pack_error_price_under_eco', 'price', amounts);
      return fault(breach.floorCents > 0 ? 'product.pack_error_price_below_eco' : 'product.pack_error_price_too_low', 'price', { ...amounts, names: lowering.join(', ') });
    }
  }

  const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());
  const body = {
    name: draft.name.trim(),
    price_cents: fixed && price.kind === 'amount' ? price.cents : null,
    barcode: trimmedOrNull(draft.barcode),
    category_code: trimmedOrNull(draft.categoryCode),
    reference: trimmedOrNull(draft.facts.reference),
    brand: trimmedOrNull(draft.facts.brand),
    internal_note: trimmedOrNull(draft.facts.internalNote),
    pack: {
      pricing_mode: pack.pricingMode,
      slots: slots.value.map((slot, index) => ({
        ...(pack.slots[index]!.id ? { id: pack.slots[index]!.id } : {}),
        name: pack.slots[index]!.name.trim(),
        quantity: Math.max(1, slot.slotQuantity),
        options: slot.options.map((option) => ({
          product_id: option.productId,
          ...(fixed && slot.options.length > 1 ? { extra_cents: option.extra } : {}),
          ...(!fixed && option.override !== null ? { price_override_cents: option.override } : {}),
        })),
      })),
    },
  };
  return { ok: true, value: { body, variants: null, afterVariants: null } };
}
