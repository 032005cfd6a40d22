import { describe, expect, it } from 'vitest';
import { draftOf } from './draft.ts';
import { emptyPackOption, emptyPackSlot, planPackSave, type PackArticle, type PackDraft, type PackSlotRow } from './pack-draft.ts';

const articles: Record<string, PackArticle> = {
  helmet: { name: 'Casque', price_cents: 4000, eco_part_ttc_cents: 50 },
  lock: { name: 'Antivol', price_cents: 2000, eco_part_ttc_cents: 50 },
  light: { name: 'Éclairage', price_cents: 1500, eco_part_ttc_cents: 0 },
};
const context = { saved: null, currency: 'EUR' as const, locale: 'fr', articleOf: (id: string) => articles[id] };

const slot = (name: string, options: [string, string?, string?][], quantity = '1'): PackSlotRow => ({
  ...emptyPackSlot(),
  name,
  quantity,
  options: options.map(([productId, extra = '', override = '']) => ({ ...emptyPackOption(productId), extra, override })),
});

function plan(pack: PackDraft, price = '') {
  return planPackSave({ ...draftOf(null), type: 'pack', name: 'Kit sécurité', price }, pack, context);
}

describe('pack save', () => {
  it.each([
    ['no slot', { pricingMode: 'components', slots: [] }, 'product.pack_error_no_slot'],
    ['a blank slot name', { pricingMode: 'components', slots: [slot(' ', [['helmet']])] }, 'product.pack_error_slot_name'],
    ['a quantity of 100', { pricingMode: 'components', slots: [slot('Casque', [['helmet']], '100')] }, 'product.pack_error_slot_quantity'],
    ['a slot without option', { pricingMode: 'components', slots: [slot('Casque', [])] }, 'product.pack_error_slot_without_option'],
    ['an article twice', { pricingMode: 'components', slots: [slot('Casque', [['helmet'], ['helmet']])] }, 'product.pack_error_option_twice'],
    ['a negative override', { pricingMode: 'components', slots: [slot('Casque', [['helmet', '', '-5']])] }, 'product.pack_error_override'],
    ['an unreadable extra', { pricingMode: 'fixed', slots: [slot('Casque', [['helmet', 'abc']])] }, 'product.pack_error_extra'],
    ['a fixed pack without price', { pricingMode: 'fixed', slots: [slot('Casque', [['helmet']])] }, 'product.pack_error_fixed_price_required'],
  ] as const)('stops at %s', (_, pack, key) => {
    const planned = plan(pack as unknown as PackDraft);
    expect(planned.ok ? null : planned.fault.key).toBe(key);
  });

  it('names the articles whose negative extras take a fixed price under its eco-part floor', () => {
    const pack: PackDraft = { pricingMode: 'fixed', slots: [slot('Protection', [['helmet', '0'], ['lock', '-4,80']])] };
    const planned = plan(pack, '5,00');
    expect(planned.ok ? null : planned.fault).toEqual({
      key: 'product.pack_error_price_below_eco',
      field: 'price',
      params: { names: 'Antivol', total: '0,20\u202f€', floor: '0,50\u202f€' },
    });
    const under = plan({ pricingMode: 'fixed', slots: [slot('Casque', [['helmet']])] }, '0,30');
    expect(under.ok ? null : under.fault.key).toBe('product.pack_error_price_under_eco');
    expect(plan(pack, '50').ok).toBe(true);
  });

  it('sends extras only for slots with a choice in fixed mode, and overrides only in components mode', () => {
    const fixed = plan({ pricingMode: 'fixed', slots: [slot('Protection', [['helmet', '0'], ['lock', '-5']]), slot('Lumière', [['light', '3']], '2')] }, '59,90');
    expect(fixed.ok && fixed.value.body).toMatchObject({
      price_cents: 5990,
      pack: {
        pricing_mode: 'fixed',
        slots: [
          { name: 'Protection', quantity: 1, options: [{ product_id: 'helmet', extra_cents: 0 }, { product_id: 'lock', extra_cents: -500 }] },
          { name: 'Lumière', quantity: 2, options: [{ product_id: 'light' }] },
        ],
      },
    });
    const components = plan({ pricingMode: 'components', slots: [slot('Protection', [['helmet', '9', '35'], ['lock', '2']])] }, '12');
    expect(components.ok && components.value.body).toMatchObject({
      price_cents: null,
      pack: { slots: [{ options: [{ product_id: 'helmet', price_override_cents: 3500 }, { product_id: 'lock' }] }] },
    });
    expect(JSON.stringify(components.ok && components.value.body)).not.toContain('extra_cents');
  });
});
