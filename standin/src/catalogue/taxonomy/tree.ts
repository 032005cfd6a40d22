import { isTrade, PATH_SEPARATOR, type ClassificationNode, type Trade } from '@tarvo/caisse-core';
import { ApiError } from '../../http/errors.ts';
import { SERVICE_SHELVES, TREE, TREE_LOCALES, type FamilyData } from './tree-data.ts';

export type TreeLocale = (typeof TREE_LOCALES)[number];

/** The two-letter language asked for; the shop's French when none is given. */
export function treeLocaleOf(value: string | null): TreeLocale {
  if (value === null || value === '') return 'fr';
  const locale = value.slice(0, 2).toLowerCase();
  if (!(TREE_LOCALES as readonly string[]).includes(locale)) throw new ApiError(400, 'INVALID_LOCALE', value);
  return locale as TreeLocale;
}

const inLocale = (names: string, locale: TreeLocale): string => names.split('|')[TREE_LOCALES.indexOf(locale)] ?? '';

const favours = (family: FamilyData, trades: readonly Trade[]) => family.trades.some((trade) => trades.includes(trade));

/** A family's shelves exist for a shop whose trades call for it, for every shop when it names no trade, and before any trade is chosen. */
const hasShelves = (family: FamilyData, trades: readonly Trade[]) => trades.length === 0 || family.trades.length === 0 || favours(family, trades);

export interface ShopCategory {
  code: string;
  group_code: string;
  kind: 'goods' | 'service';
  label: string;
}

/** The flat tree in one language, favoured and shelved for the shop's trades. */
export function classificationNodes(locale: TreeLocale, trades: readonly Trade[]): ClassificationNode[] {
  const nodes: ClassificationNode[] = [];
  for (const family of TREE) {
    const preferred = favours(family, trades);
    const familyPath = inLocale(family.names, locale);
    nodes.push({ id: family.id, path: familyPath, depth: 1, is_leaf: false, preferred, aliases: null, category_code: null });
    for (const group of family.classes) {
      const classPath = familyPath + PATH_SEPARATOR + inLocale(group.names, locale);
      const shelf = hasShelves(family, trades) ? group.shelf : null;
      nodes.push({ id: group.id, path: classPath, depth: 2, is_leaf: false, preferred, aliases: null, category_code: shelf });
      for (const brick of group.bricks) {
        nodes.push({
          id: brick.id,
          path: classPath + PATH_SEPARATOR + inLocale(brick.names, locale),
          depth: 3,
          is_leaf: true,
          preferred,
          aliases: brick.aliases ? inLocale(brick.aliases, locale) : null,
          category_code: shelf,
        });
      }
    }
  }
  return nodes;
}

/**
 * The shop's shelves: one per class its trades call for, and any other shelf its articles already
 * stand on (an article classified outside the shop's trades is never left on an unnamed shelf),
 * then the service shelves.
 */
export function shopCategories(locale: TreeLocale, trades: readonly Trade[], shelvesInUse: ReadonlySet<string> = new Set()): ShopCategory[] {
  const goods = TREE.flatMap((family) =>
    family.classes
      .filter((group) => hasShelves(family, trades) || shelvesInUse.has(group.shelf))
      .map((group): ShopCategory => ({ code: group.shelf, group_code: family.group, kind: 'goods', label: inLocale(group.names, locale) })),
  );
  const services = SERVICE_SHELVES.map((shelf): ShopCategory => ({ code: shelf.code, group_code: 'services', kind: 'service', label: inLocale(shelf.names, locale) }));
  return [...goods, ...services];
}

/** Every brick by id, with the shelf its class is. */
export function brickShelves(): Map<number, string> {
  return new Map(TREE.flatMap((family) => family.classes.flatMap((group) => group.bricks.map((brick) => [brick.id, group.shelf] as const))));
}

/** The bricks a classification id stands for, whatever the shop's language: for rules that target a family or class. */
export function leafIdsOfClassification(id: number): number[] {
  for (const family of TREE) {
    if (family.id === id) return family.classes.flatMap((group) => group.bricks.map((brick) => brick.id));
    for (const group of family.classes) {
      if (group.id === id) return group.bricks.map((brick) => brick.id);
      if (group.bricks.some((brick) => brick.id === id)) return [id];
    }
  }
  return [];
}

export const parseTrades = (stored: string): Trade[] => {
  const value: unknown = JSON.parse(stored);
  return Array.isArray(value) ? value.filter(isTrade) : [];
};
