// What a return takes of the sale: the units chosen per line and pack, within what is left to give
// back, and the amount they come to (the core's refund figures).

import { packRefundMaximum, refundLineAmount, refundPackAmount, type CurrencyCode } from '@tarvo/caisse-core';
import { EMPTY_SELECTION, type ReturnLineChoice, type ReturnSelection } from './return-context.ts';
import type { ReturnableLine, ReturnablePack, ReturnableSale } from './returns.api.ts';

/** Lines chosen one by one: those outside any pack, a pack's lines going with their pack. */
export const choosableLines = (sale: ReturnableSale) => sale.lines.filter((line) => line.sale_pack_id === null && line.refundable_quantity > 0);

export const packMaximum = (sale: ReturnableSale, pack: ReturnablePack) => packRefundMaximum(pack, sale.lines);

/** What the chosen lines and packs come to; a choice the sale no longer has counts for nothing. */
export function returnedCents(sale: ReturnableSale, selection: ReturnSelection, currency: CurrencyCode): number {
  const lines = selection.lines.reduce((sum, choice) => {
    const line = sale.lines.find((entry) => entry.sale_line_id === choice.saleLineId);
    return line ? sum + refundLineAmount(line, Math.min(choice.quantity, line.refundable_quantity), currency) : sum;
  }, 0);
  const packs = selection.packs.reduce((sum, choice) => {
    const pack = sale.packs.find((entry) => entry.sale_pack_id === choice.salePackId);
    return pack ? sum + refundPackAmount(pack, sale.lines, Math.min(choice.quantity, packMaximum(sale, pack)), currency) : sum;
  }, 0);
  return lines + packs;
}

const clamp = (value: number, most: number) => Math.max(0, Math.min(most, Math.trunc(value)));

/** A line whose every unit left is serialised: the cashier picks the units, and the quantity follows. */
export const picksUnits = (line: ReturnableLine) => line.units.length > 0 && line.units.length >= line.refundable_quantity;

/** The selection with a line's quantity set, kept within what the line has left; 0 drops it. */
export function withLineQuantity(sale: ReturnableSale, selection: ReturnSelection, saleLineId: string, quantity: number): ReturnSelection {
  const line = choosableLines(sale).find((entry) => entry.sale_line_id === saleLineId);
  const kept = selection.lines.filter((choice) => choice.saleLineId !== saleLineId);
  const chosen = line ? clamp(quantity, line.refundable_quantity) : 0;
  return { ...selection, lines: chosen > 0 ? [...kept, { saleLineId, quantity: chosen, unitIds: [] }] : kept };
}

/** The selection with a serialised line's units set, those the line still has out, in the line's order. */
export function withLineUnits(sale: ReturnableSale, selection: ReturnSelection, saleLineId: string, unitIds: readonly string[]): ReturnSelection {
  const line = choosableLines(sale).find((entry) => entry.sale_line_id === saleLineId);
  const kept = selection.lines.filter((choice) => choice.saleLineId !== saleLineId);
  const picked = line ? line.units.filter((unit) => unitIds.includes(unit.id)).map((unit) => unit.id).slice(0, line.refundable_quantity) : [];
  return { ...selection, lines: picked.length > 0 ? [...kept, { saleLineId, quantity: picked.length, unitIds: picked }] : kept };
}

/** One unit of a serialised line picked or put back. */
export function withUnitToggled(sale: ReturnableSale, selection: ReturnSelection, saleLineId: string, unitId: string): ReturnSelection {
  const chosen = unitsChosen(selection, saleLineId);
  const line = choosableLines(sale).find((entry) => entry.sale_line_id === saleLineId);
  // A line has no more units to give back than it has left.
  if (!chosen.includes(unitId) && chosen.length >= (line?.refundable_quantity ?? 0)) return selection;
  return withLineUnits(sale, selection, saleLineId, chosen.includes(unitId) ? chosen.filter((id) => id !== unitId) : [...chosen, unitId]);
}

export function withPackQuantity(sale: ReturnableSale, selection: ReturnSelection, salePackId: string, quantity: number): ReturnSelection {
  const pack = sale.packs.find((entry) => entry.sale_pack_id === salePackId);
  const kept = selection.packs.filter((choice) => choice.salePackId !== salePackId);
  const chosen = pack ? clamp(quantity, packMaximum(sale, pack)) : 0;
  return { ...selection, packs: chosen > 0 ? [...kept, { salePackId, quantity: chosen }] : kept };
}

/** Everything left to give back, or nothing. */
export function wholeSelection(sale: ReturnableSale): ReturnSelection {
  return {
    lines: choosableLines(sale).map((line) => ({ saleLineId: line.sale_line_id, quantity: line.refundable_quantity, unitIds: picksUnits(line) ? line.units.map((unit) => unit.id) : [] })),
    packs: sale.packs.map((pack) => ({ salePackId: pack.sale_pack_id, quantity: packMaximum(sale, pack) })).filter((choice) => choice.quantity > 0),
  };
}

export const quantityChosen = (selection: ReturnSelection, saleLineId: string) => selection.lines.find((choice) => choice.saleLineId === saleLineId)?.quantity ?? 0;
export const unitsChosen = (selection: ReturnSelection, saleLineId: string) => selection.lines.find((choice) => choice.saleLineId === saleLineId)?.unitIds ?? [];
export const packChosen = (selection: ReturnSelection, salePackId: string) => selection.packs.find((choice) => choice.salePackId === salePackId)?.quantity ?? 0;

/** The selection within what the sale has left now (after someone returned part of it), the same object when it already is. */
export function trimmedSelection(sale: ReturnableSale, selection: ReturnSelection): ReturnSelection {
  const lineChoice = (current: ReturnSelection, choice: ReturnLineChoice) => {
    const line = choosableLines(sale).find((entry) => entry.sale_line_id === choice.saleLineId);
    return line && picksUnits(line) ? withLineUnits(sale, current, choice.saleLineId, choice.unitIds) : withLineQuantity(sale, current, choice.saleLineId, choice.quantity);
  };
  const withLines = selection.lines.reduce(lineChoice, EMPTY_SELECTION);
  const trimmed = selection.packs.reduce((current, choice) => withPackQuantity(sale, current, choice.salePackId, choice.quantity), withLines);
  const same = (a: ReturnSelection, b: ReturnSelection) =>
    JSON.stringify([a.lines.map((l) => [l.saleLineId, l.quantity, l.unitIds]), a.packs]) === JSON.stringify([b.lines.map((l) => [l.saleLineId, l.quantity, l.unitIds]), b.packs]);
  return same(trimmed, selection) ? selection : trimmed;
}
