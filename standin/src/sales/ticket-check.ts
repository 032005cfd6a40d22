// What the catalogue says of a ticket before it is paid: articles gone, archived, not for sale or
// without a VAT rate, sizes missing, shelves short, and prices that moved since the line was added.

import { applyPriceRulesToTicket, type CurrencyCode, type RuleArticle } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { activeRulebook } from '../priceRules/rulebook.ts';
import type { SaleLineBody, SalePackBody } from './sale-body.ts';
import { checkPacks, packComponentsOf, type PackFault } from './sale-packs.ts';

export interface ArticleRow {
  id: string;
  type: string;
  name: string;
  price_cents: number | null;
  vat_rate: number | null;
  stock_qty: number | null;
  reserved_qty: number;
  eco_part_ttc_cents: number;
  gpc_category_id: number | null;
  brand: string | null;
  for_sale: number;
  archived_at: string | null;
}

export interface SizeRow {
  id: string;
  product_id: string;
  label: string;
  price_cents: number | null;
  stock_qty: number | null;
  reserved_qty: number;
  for_sale: number;
  archived_at: string | null;
}

export interface PriceFault {
  line_index: number;
  expected_unit_ttc_cents: number;
  expected_rule_label: string | null;
}

export interface ShortArticle {
  product_id: string;
  variant_id: string | null;
  available: number;
}

export interface Verdict {
  missing_ids: string[];
  archived: string[];
  archived_variants: string[];
  not_for_sale: string[];
  unrated: string[];
  short: ShortArticle[];
  variant_required: string[];
  price_faults: PriceFault[];
  pack_faults: PackFault[];
}

/** The rule that priced each line, for the lines a rule priced. */
export type RuleVersions = ({ versionId: string; label: string } | null)[];

/** The articles a ticket names, as the catalogue holds them now. */
export interface TicketCatalogue {
  article: Map<string, ArticleRow>;
  sizesOf(productId: string): SizeRow[];
  /** The article's size a line names, or null for none (or one the article does not have). */
  sizeOf(productId: string, variantId: string | null | undefined): SizeRow | null;
}

export interface TicketCheck {
  verdict: Verdict;
  ruleVersions: RuleVersions;
  catalogue: TicketCatalogue;
}

const blocks = (verdict: Verdict): boolean => Object.values(verdict).some((entries) => entries.length > 0);
export { blocks as verdictBlocks };

function articlesOf(db: Db, establishmentId: string, ids: readonly string[]): TicketCatalogue {
  const unique = [...new Set(ids)];
  const marks = unique.map(() => '?').join(',');
  // The columns the check reads, not `*`: an article's folded search columns are computed on every read.
  const articles = db
    .prepare(
      `SELECT id, type, name, price_cents, vat_rate, stock_qty, reserved_qty, eco_part_ttc_cents, gpc_category_id, brand, for_sale, archived_at
         FROM products WHERE establishment_id = ? AND id IN (${marks})`,
    )
    .all(establishmentId, ...unique) as ArticleRow[];
  const sizes = db
    .prepare(`SELECT id, product_id, label, price_cents, stock_qty, reserved_qty, for_sale, archived_at FROM product_variants WHERE product_id IN (${marks})`)
    .all(...unique) as SizeRow[];
  const sizesOf = (productId: string) => sizes.filter((size) => size.product_id === productId);
  return {
    article: new Map(articles.map((row) => [row.id, row])),
    sizesOf,
    sizeOf: (productId, variantId) => (variantId ? (sizesOf(productId).find((size) => size.id === variantId) ?? null) : null),
  };
}

/** An article's own price: its size's when the size has one. */
export const catalogueUnitOf = (article: ArticleRow, size: SizeRow | null) => size?.price_cents ?? article.price_cents;

/** What an article on the ticket asks of the shelf: a line, or a pack's component. */
type ShelfTake = Pick<SaleLineBody, 'product_id' | 'variant_id' | 'quantity'>;

/** What is checked: the priced lines, what the shelf gives (those lines and the pack components), the packs. */
export interface CheckedTicket {
  readonly lines: readonly SaleLineBody[];
  /** Where each of `lines` stands in the request's own list, which price faults refer to. */
  readonly bodyIndexes: readonly number[];
  readonly takes: readonly ShelfTake[];
  readonly packs: readonly SalePackBody[];
}

/** A sale's ticket: its packs' components come off the shelf besides its lines. */
export const saleTicketOf = (ticket: { lines: readonly SaleLineBody[]; packs?: readonly SalePackBody[] }): CheckedTicket => ({
  lines: ticket.lines,
  bodyIndexes: ticket.lines.map((_, index) => index),
  takes: [...ticket.lines, ...packComponentsOf(ticket.packs ?? [])],
  packs: ticket.packs ?? [],
});

/** A precheck's ticket: the pack components are already among its lines. */
export function precheckTicketOf(ticket: { lines: readonly (SaleLineBody | ShelfTake)[]; packs?: readonly SalePackBody[] }): CheckedTicket {
  const priced = ticket.lines.flatMap((line, index) => ('unit_ttc_cents' in line ? [{ line, index }] : []));
  return { lines: priced.map((entry) => entry.line), bodyIndexes: priced.map((entry) => entry.index), takes: ticket.lines, packs: ticket.packs ?? [] };
}

/**
 * Checks every line and pack component against the catalogue as it is now, the lines' prices
 * against the shop's active price rules, and every pack against its article. Price faults name
 * their line by its place in the request.
 */
export function checkTicket(db: Db, establishmentId: string, ticket: CheckedTicket, currency: CurrencyCode, now: Date): TicketCheck {
  const { lines, takes, packs } = ticket;
  const catalogue = articlesOf(db, establishmentId, takes.map((line) => line.product_id));
  const { article, sizesOf } = catalogue;
  const verdict: Verdict = {
    missing_ids: [], archived: [], archived_variants: [], not_for_sale: [], unrated: [], short: [], variant_required: [], price_faults: [],
    pack_faults: checkPacks(db, establishmentId, packs),
  };
  const wanted = new Map<string, { productId: string; variantId: string | null; quantity: number; available: number | null }>();

  takes.forEach((line) => {
    const row = article.get(line.product_id);
    if (!row) return void verdict.missing_ids.push(line.product_id);
    if (row.archived_at) verdict.archived.push(row.id);
    if (!row.for_sale) verdict.not_for_sale.push(row.id);
    if (row.vat_rate === null) verdict.unrated.push(row.id);
    const sizes = sizesOf(row.id);
    const size = line.variant_id ? sizes.find((candidate) => candidate.id === line.variant_id) : undefined;
    if (line.variant_id && !size) return void verdict.missing_ids.push(line.variant_id);
    if (!line.variant_id && sizes.some((candidate) => !candidate.archived_at)) return void verdict.variant_required.push(row.id);
    if (size?.archived_at) verdict.archived_variants.push(size.id);
    if (size && !size.for_sale) verdict.not_for_sale.push(size.id);
    const counted = size ?? row;
    const key = `${row.id}\u0000${size?.id ?? ''}`;
    const entry = wanted.get(key) ?? { productId: row.id, variantId: size?.id ?? null, quantity: 0, available: counted.stock_qty === null ? null : counted.stock_qty - counted.reserved_qty };
    entry.quantity += line.quantity;
    wanted.set(key, entry);
  });
  for (const entry of wanted.values()) {
    if (entry.available !== null && entry.quantity > entry.available) {
      verdict.short.push({ product_id: entry.productId, variant_id: entry.variantId, available: Math.max(0, entry.available) });
    }
  }

  const ruleVersions = checkPrices(db, establishmentId, ticket, currency, now, article, sizesOf, verdict);
  return { verdict, ruleVersions, catalogue };
}

function checkPrices(
  db: Db,
  establishmentId: string,
  { lines, bodyIndexes }: CheckedTicket,
  currency: CurrencyCode,
  now: Date,
  article: Map<string, ArticleRow>,
  sizesOf: (productId: string) => SizeRow[],
  verdict: Verdict,
): RuleVersions {
  const ruleArticleOf = (id: string): RuleArticle | null => {
    const row = article.get(id);
    return row ? { ...row, variants: sizesOf(id).map((size) => ({ id: size.id, price_cents: size.price_cents })) } : null;
  };
  // A typed price is the line's own, but its units still count in the ladder quantities of the
  // article's other lines, as on the till.
  const priced = lines.flatMap((line, index) => {
    const row = article.get(line.product_id);
    if (!row) return [];
    const size = sizesOf(row.id).find((candidate) => candidate.id === line.variant_id) ?? null;
    const unit = line.manual_price ? line.unit_ttc_cents : catalogueUnitOf(row, size);
    const priceOrigin = line.manual_price ? ('manual' as const) : ('catalogue' as const);
    return unit === null ? [] : [{ index, product: ruleArticleOf(row.id)!, variant: size, quantity: line.quantity, unit_ttc_cents: unit, priceOrigin }];
  });
  const rulebook = activeRulebook(db, establishmentId, now);
  const results = applyPriceRulesToTicket({ lines: priced, rulebook, customer: null, currency, articleOf: ruleArticleOf });
  const versions: RuleVersions = lines.map(() => null);
  results.forEach((result) => {
    const line = lines[result.index]!;
    if (line.manual_price) return;
    const expected = result.unit_ttc_cents ?? 0;
    versions[result.index] = result.rulePrice ? { versionId: result.rulePrice.versionId, label: result.rulePrice.label } : null;
    if (line.unit_ttc_cents !== expected || (line.price_rule?.version_id ?? null) !== (result.rulePrice?.versionId ?? null)) {
      verdict.price_faults.push({ line_index: bodyIndexes[result.index]!, expected_unit_ttc_cents: expected, expected_rule_label: result.rulePrice?.label ?? null });
    }
  });
  return versions;
}
