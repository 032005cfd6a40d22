// Packs on a sale: each pack is checked against its article as the catalogue holds it now, then
// priced by the core's pack pricer into the component lines the sale records.

import { pricePack, type CurrencyCode, type PackCompositionInput, type PackLine } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { SalePackBody, SalePackChoiceBody } from './sale-body.ts';

export interface PackFault {
  pack_index: number;
}

interface PackArticleRow {
  name: string;
  price_cents: number | null;
  pack: string | null;
  for_sale: number;
  archived_at: string | null;
}

interface ComponentRow {
  price_cents: number | null;
  vat_rate: number | null;
  eco_part_ttc_cents: number;
}

/** What each component takes off the shelf: its slot's units times the packs sold. */
export const packComponentsOf = (packs: readonly SalePackBody[]) =>
  packs.flatMap((pack) =>
    pack.choices.map((choice) => ({ product_id: choice.product_id, variant_id: choice.variant_id ?? null, quantity: choice.slot_quantity * pack.quantity })),
  );

const packArticleOf = (db: Db, establishmentId: string, id: string) =>
  db.prepare("SELECT name, price_cents, pack, for_sale, archived_at FROM products WHERE id = ? AND establishment_id = ? AND type = 'pack'").get(id, establishmentId) as
    | PackArticleRow
    | undefined;

function choiceMatches(db: Db, choice: SalePackChoiceBody, slotIndex: number, composition: PackCompositionInput): boolean {
  const slot = composition.slots[slotIndex]!;
  const option = slot.options.find((candidate) => candidate.product_id === choice.product_id);
  if (!option || choice.slot_position !== slotIndex || choice.slot_quantity !== slot.quantity) return false;
  const product = db.prepare('SELECT price_cents, vat_rate, eco_part_ttc_cents FROM products WHERE id = ?').get(choice.product_id) as ComponentRow | undefined;
  if (!product) return false;
  const size = choice.variant_id
    ? (db.prepare('SELECT price_cents FROM product_variants WHERE id = ? AND product_id = ?').get(choice.variant_id, choice.product_id) as { price_cents: number | null } | undefined)
    : undefined;
  const unit = option.price_override_cents ?? size?.price_cents ?? product.price_cents;
  return (
    choice.unit_ttc_cents === unit &&
    (choice.extra_cents ?? 0) === (option.extra_cents ?? 0) &&
    choice.vat_rate === product.vat_rate &&
    (choice.eco_part_unit_ttc_cents ?? 0) === product.eco_part_ttc_cents
  );
}

/** A pack whose article, mode, price or choices no longer read as the catalogue says must be rebuilt. */
function packMatchesCatalogue(db: Db, establishmentId: string, pack: SalePackBody): boolean {
  const article = packArticleOf(db, establishmentId, pack.pack_product_id);
  if (!article?.pack || article.archived_at || !article.for_sale) return false;
  const composition = JSON.parse(article.pack) as PackCompositionInput;
  if (composition.pricing_mode !== pack.pricing_mode || pack.choices.length !== composition.slots.length) return false;
  if (pack.pricing_mode === 'fixed' && pack.pack_price_cents !== article.price_cents) return false;
  return pack.choices.every((choice, slotIndex) => choiceMatches(db, choice, slotIndex, composition));
}

export function checkPacks(db: Db, establishmentId: string, packs: readonly SalePackBody[]): PackFault[] {
  return packs.flatMap((pack, pack_index) => (packMatchesCatalogue(db, establishmentId, pack) ? [] : [{ pack_index }]));
}

export interface PricedSalePack {
  pack: SalePackBody;
  name: string;
  grossTtcCents: number;
  components: { choice: SalePackChoiceBody; line: PackLine }[];
}

/** Prices every pack as the till does; a pack the pricer refuses is refused with its code. */
export function pricePacks(db: Db, establishmentId: string, packs: readonly SalePackBody[], currency: CurrencyCode): PricedSalePack[] {
  return packs.map((pack, index) => {
    const discount = pack.line_discount;
    const priced = pricePack(
      {
        pricingMode: pack.pricing_mode,
        packPriceCents: pack.pack_price_cents ?? 0,
        packQuantity: pack.quantity,
        choices: pack.choices.map((choice) => ({
          slotQuantity: choice.slot_quantity,
          unitPriceCents: choice.unit_ttc_cents,
          extraCents: choice.extra_cents ?? 0,
          ecoPartCents: choice.eco_part_unit_ttc_cents ?? 0,
        })),
        lineDiscount: discount ? { percent: discount.percent, amountCents: discount.amount_cents } : null,
      },
      currency,
    );
    if (!priced.ok) throw new ApiError(422, priced.code, String(index));
    return {
      pack,
      name: packArticleOf(db, establishmentId, pack.pack_product_id)!.name,
      grossTtcCents: priced.grossTtcCents,
      components: priced.lines.map((line) => ({ choice: pack.choices[line.choiceIndex]!, line })),
    };
  });
}
