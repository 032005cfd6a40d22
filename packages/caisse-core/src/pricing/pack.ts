import { CURRENCIES, roundToMinorStep, type CurrencyCode } from '../money/currencies.ts';
import { allocateLargestRemainder } from './allocate.ts';
import { checkManualDiscount, type DiscountRequest } from './discountPolicy.ts';

export interface PackChoice {
  readonly slotQuantity: number;
  /** List price of one unit of the option, or null when it has none. */
  readonly unitPriceCents: number | null;
  /** Supplement of the option for its whole slot (fixed-price packs). */
  readonly extraCents: number;
  readonly ecoPartCents: number;
}

export interface Pack {
  readonly pricingMode: 'components' | 'fixed';
  readonly packPriceCents: number;
  readonly packQuantity: number;
  /** The option chosen in each slot, in slot order. */
  readonly choices: readonly PackChoice[];
  readonly lineDiscount?: DiscountRequest | null;
}

export interface PackLine {
  readonly choiceIndex: number;
  readonly unitPriceCents: number;
  readonly quantity: number;
  readonly grossTtcCents: number;
  readonly ecoPartTtcCents: number;
  readonly lineDiscount: { readonly resolved: { readonly amountCents: number } } | null;
}

export const PACK_DISCOUNT_CODES = ['PACK_DISCOUNT_EXCEEDS_PACK', 'PACK_DISCOUNT_ABOVE_100_PERCENT', 'INVALID_PACK_DISCOUNT'] as const;
export type PackDiscountCode = (typeof PACK_DISCOUNT_CODES)[number];
export type PackRefusalCode = 'PACK_OPTION_UNPRICED' | 'PACK_PRICE_BELOW_ECO_PART' | 'PACK_TOTAL_NEGATIVE' | PackDiscountCode;

export type PricedPack =
  | { readonly ok: true; readonly lines: readonly PackLine[]; readonly grossTtcCents: number }
  | { readonly ok: false; readonly code: PackRefusalCode; readonly choiceIndex?: number };

interface UnitPrice {
  readonly choiceIndex: number;
  readonly priceCents: number;
  readonly ecoCents: number;
}

type UnitsOrRefusal = { readonly ok: true; readonly units: UnitPrice[] } | Extract<PricedPack, { ok: false }>;

function componentUnits(choices: readonly PackChoice[]): UnitsOrRefusal {
  const units: UnitPrice[] = [];
  for (const [choiceIndex, choice] of choices.entries()) {
    if (choice.unitPriceCents === null) return { ok: false, code: 'PACK_OPTION_UNPRICED', choiceIndex };
    if (choice.unitPriceCents < choice.ecoPartCents) return { ok: false, code: 'PACK_PRICE_BELOW_ECO_PART', choiceIndex };
    for (let unit = 0; unit < choice.slotQuantity; unit++) {
      units.push({ choiceIndex, priceCents: choice.unitPriceCents, ecoCents: choice.ecoPartCents });
    }
  }
  return { ok: true, units };
}

function fixedUnits(pack: Pack, currency: CurrencyCode): UnitsOrRefusal {
  const total = roundToMinorStep(pack.packPriceCents + pack.choices.reduce((sum, choice) => sum + choice.extraCents, 0), currency);
  if (total < 0) return { ok: false, code: 'PACK_TOTAL_NEGATIVE' };
  const slots = pack.choices.flatMap((choice, choiceIndex) => new Array<number>(choice.slotQuantity).fill(choiceIndex));
  const ecoOf = (choiceIndex: number): number => pack.choices[choiceIndex]!.ecoPartCents;
  const ecoSum = slots.reduce((sum, choiceIndex) => sum + ecoOf(choiceIndex), 0);
  if (total < ecoSum) return { ok: false, code: 'PACK_PRICE_BELOW_ECO_PART' };
  const listWeights = slots.map((choiceIndex) => Math.max(0, (pack.choices[choiceIndex]!.unitPriceCents ?? 0) - ecoOf(choiceIndex)));
  const weights = listWeights.some((weight) => weight > 0) ? listWeights : listWeights.map(() => 1);
  const shares = allocateLargestRemainder(total - ecoSum, weights, CURRENCIES[currency].minorStep);
  return {
    ok: true,
    units: slots.map((choiceIndex, index) => ({ choiceIndex, priceCents: ecoOf(choiceIndex) + shares[index]!, ecoCents: ecoOf(choiceIndex) })),
  };
}

/** Consecutive units of one choice at one price make one line; a pack sold n times multiplies them. */
function mergeUnits(units: readonly UnitPrice[], packQuantity: number): Omit<PackLine, 'lineDiscount'>[] {
  const merged: { choiceIndex: number; unitPriceCents: number; ecoCents: number; count: number }[] = [];
  for (const unit of units) {
    const last = merged.at(-1);
    if (last && last.choiceIndex === unit.choiceIndex && last.unitPriceCents === unit.priceCents) last.count += 1;
    else merged.push({ choiceIndex: unit.choiceIndex, unitPriceCents: unit.priceCents, ecoCents: unit.ecoCents, count: 1 });
  }
  return merged.map(({ choiceIndex, unitPriceCents, ecoCents, count }) => {
    const quantity = count * packQuantity;
    return { choiceIndex, unitPriceCents, quantity, grossTtcCents: unitPriceCents * quantity, ecoPartTtcCents: ecoCents * quantity };
  });
}

const DISCOUNT_REFUSALS = { exceeds_total: 'PACK_DISCOUNT_EXCEEDS_PACK', above_100_percent: 'PACK_DISCOUNT_ABOVE_100_PERCENT' } as const;

/** Prices a pack into its component lines, its discount spread over them as resolved line discounts. */
export function pricePack(pack: Pack, currency: CurrencyCode): PricedPack {
  const priced = pack.pricingMode === 'components' ? componentUnits(pack.choices) : fixedUnits(pack, currency);
  if (!priced.ok) return priced;
  const lines = mergeUnits(priced.units, pack.packQuantity);
  const grossTtcCents = lines.reduce((sum, line) => sum + line.grossTtcCents, 0);
  if (!pack.lineDiscount) return { ok: true, grossTtcCents, lines: lines.map((line) => ({ ...line, lineDiscount: null })) };

  const bases = lines.map((line) => Math.max(0, line.grossTtcCents - line.ecoPartTtcCents));
  const check = checkManualDiscount(pack.lineDiscount, bases.reduce((sum, base) => sum + base, 0), { kind: 'none' }, currency);
  if (!check.ok) {
    const code = check.reason in DISCOUNT_REFUSALS ? DISCOUNT_REFUSALS[check.reason as keyof typeof DISCOUNT_REFUSALS] : 'INVALID_PACK_DISCOUNT';
    return { ok: false, code };
  }
  const parts = allocateLargestRemainder(check.amountCents, bases, CURRENCIES[currency].minorStep);
  return {
    ok: true,
    grossTtcCents,
    lines: lines.map((line, index) => ({ ...line, lineDiscount: { resolved: { amountCents: parts[index]! } } })),
  };
}

/**
 * How the till prices a ticket's pack: with its discount, or, when the discount is refused,
 * without it while keeping the refusal to show.
 */
export function pricePackForTicket(pack: Pack, currency: CurrencyCode): { priced: PricedPack; discountRefusal: PackDiscountCode | null } {
  const priced = pricePack(pack, currency);
  if (!priced.ok && (PACK_DISCOUNT_CODES as readonly string[]).includes(priced.code)) {
    return { priced: pricePack({ ...pack, lineDiscount: null }, currency), discountRefusal: priced.code as PackDiscountCode };
  }
  return { priced, discountRefusal: null };
}

export interface PackSlot {
  readonly slotQuantity: number;
  readonly options: readonly Omit<PackChoice, 'slotQuantity'>[];
}

export interface PackFloorBreach {
  /** The option chosen in each slot that prices lowest. */
  readonly optionIndexes: readonly number[];
  readonly totalCents: number;
  readonly floorCents: number;
}

/** For the pack editor: whether a fixed price still covers the cheapest choice of every slot. */
export function checkFixedPackFloor(packPriceCents: number, slots: readonly PackSlot[], currency: CurrencyCode): PackFloorBreach | null {
  const cost = (option: Omit<PackChoice, 'slotQuantity'>, slotQuantity: number): number => option.extraCents - option.ecoPartCents * slotQuantity;
  const optionIndexes = slots.map((slot) =>
    slot.options.reduce((best, option, index) => (cost(option, slot.slotQuantity) < cost(slot.options[best]!, slot.slotQuantity) ? index : best), 0),
  );
  const choices = slots.map((slot, index) => ({ ...slot.options[optionIndexes[index]!]!, slotQuantity: slot.slotQuantity }));
  const priced = pricePack({ pricingMode: 'fixed', packPriceCents, packQuantity: 1, choices }, currency);
  if (priced.ok) return null;
  return {
    optionIndexes,
    totalCents: roundToMinorStep(packPriceCents + choices.reduce((sum, choice) => sum + choice.extraCents, 0), currency),
    floorCents: choices.reduce((sum, choice) => sum + choice.ecoPartCents * choice.slotQuantity, 0),
  };
}
