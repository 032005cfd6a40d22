// The shop's chart of accounts: the journal the entries are booked in, and for each shelf, payment
// method, VAT rate and exemption the account it goes to. Shelves carry a suggested account; the
// shop's own choice, when it made one, takes its place. Rows are listed for what the shop has or
// uses: its shelves, the methods and rates of its sealed sales, the rates of its catalogue.

import { isVatTreatment, methodTraits, paymentMethodLabel, type AccountingMappingSection, type VatTreatment } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { tradesOf } from '../catalogue/taxonomy/routes.ts';
import { shopCategories, treeLocaleOf } from '../catalogue/taxonomy/tree.ts';

export type MappingSection = AccountingMappingSection;

export interface AccountingSettings {
  journal_code: string;
  journal_label: string;
  default_revenue_account: string;
}

export const DEFAULT_SETTINGS: AccountingSettings = { journal_code: 'VE', journal_label: 'Ventes', default_revenue_account: '707' };

/** Suggested accounts: goods, services, rentals, and stored value sold (an advance on a later purchase). */
export const SUGGESTED = { goods: '707', service: '706', rental: '7083', advance: '4191' } as const;

/** The category keys that are no shelf of the catalogue: rental-only articles and stored value. */
export const RENTAL_KEY = 'rental';
export const STORED_VALUE_KEY = 'stored_value';

export interface CategoryRow {
  key: string;
  default_account: string;
  account: string | null;
  label: string;
}
export interface MappedRow {
  key: string;
  account: string | null;
  label: string;
}
/** A row with the account the export uses when the shop chose none (null: the shop must choose). */
export interface SuggestedRow extends MappedRow {
  default_account: string | null;
}
export interface ExemptRow extends SuggestedRow {
  vat_treatment: VatTreatment;
  rate: number;
  needs_review: boolean;
}

export interface ChartOfAccounts {
  settings: AccountingSettings;
  category: CategoryRow[];
  settlement: SuggestedRow[];
  vat: SuggestedRow[];
  exempt_revenue: ExemptRow[];
}

export function readSettings(db: Db, shopId: string): AccountingSettings {
  const row = db.prepare('SELECT journal_code, journal_label, default_revenue_account FROM accounting_settings WHERE establishment_id = ?').get(shopId) as
    | AccountingSettings
    | undefined;
  return row ?? DEFAULT_SETTINGS;
}

export function writeSettings(db: Db, shopId: string, settings: AccountingSettings): AccountingSettings {
  db.prepare(
    `INSERT INTO accounting_settings (establishment_id, journal_code, journal_label, default_revenue_account) VALUES (?, ?, ?, ?)
     ON CONFLICT (establishment_id) DO UPDATE SET journal_code = excluded.journal_code, journal_label = excluded.journal_label, default_revenue_account = excluded.default_revenue_account`,
  ).run(shopId, settings.journal_code, settings.journal_label, settings.default_revenue_account);
  return settings;
}

/** The accounts the shop chose in a section, with their labels, by key. */
export function chosenAccounts(db: Db, shopId: string, section: MappingSection): Map<string, { account: string; label: string | null }> {
  const rows = db.prepare('SELECT key, account, label FROM accounting_accounts WHERE establishment_id = ? AND section = ?').all(shopId, section) as {
    key: string;
    account: string;
    label: string | null;
  }[];
  return new Map(rows.map((row) => [row.key, { account: row.account, label: row.label }]));
}

/** Replaces a section's choices: keys left out go back to their suggested account (or to none). */
export function writeSection(db: Db, shopId: string, section: MappingSection, rows: readonly { key: string; account: string; label: string | null }[]): void {
  db.prepare('DELETE FROM accounting_accounts WHERE establishment_id = ? AND section = ?').run(shopId, section);
  const insert = db.prepare('INSERT INTO accounting_accounts (establishment_id, section, key, account, label) VALUES (?, ?, ?, ?, ?)');
  for (const row of rows) insert.run(shopId, section, row.key, row.account, row.label);
}

export const vatKeyOf = (rate: number, margin: boolean) => (margin ? `${rate}:margin` : String(rate));
export const settlementKeyOf = (method: string, scheme: string | null | undefined) => (scheme ? `${method}:${scheme}` : method);

/** A settlement's suggested account: its method's; a method the till does not know has none. */
export const suggestedSettlementAccount = (key: string): string | null => methodTraits(key.split(':')[0]!)?.defaultAccount ?? null;

/** A settlement's name: its method's in the language given, with its card scheme. */
export function settlementLabel(key: string, language: string): string {
  const [method, scheme] = key.split(':') as [string, string | undefined];
  const name = paymentMethodLabel(method, language);
  return scheme ? `${name} ${scheme}` : name;
}
export const exemptKeyOf = (treatment: VatTreatment, rate: number) => `${treatment}:${rate}`;

const SEALED_FIGURES = "e.establishment_id = ? AND e.entry_type IN ('sale', 'refund')";

const localeOf = (db: Db, shopId: string) => (db.prepare('SELECT locale FROM establishments WHERE id = ?').get(shopId) as { locale: string | null }).locale;

function shelvesOf(db: Db, shopId: string): { key: string; suggested: string; label: string }[] {
  const locale = localeOf(db, shopId);
  const inUse = db.prepare('SELECT DISTINCT category_code AS code FROM products WHERE establishment_id = ? AND category_code IS NOT NULL').all(shopId) as { code: string }[];
  const shelves = shopCategories(treeLocaleOf(locale), tradesOf(db, shopId), new Set(inUse.map((row) => row.code)));
  return [
    ...shelves.map((shelf) => ({ key: shelf.code, suggested: shelf.kind === 'service' ? SUGGESTED.service : SUGGESTED.goods, label: shelf.label })),
    { key: RENTAL_KEY, suggested: SUGGESTED.rental, label: '' },
    { key: STORED_VALUE_KEY, suggested: SUGGESTED.advance, label: '' },
  ];
}

/** The suggested account of each category key. */
export const suggestedAccounts = (db: Db, shopId: string): Map<string, string> => new Map(shelvesOf(db, shopId).map((shelf) => [shelf.key, shelf.suggested]));

function settlementKeysOf(db: Db, shopId: string): string[] {
  const rows = db
    .prepare(
      `SELECT DISTINCT json_extract(p.value, '$.method') AS method, json_extract(p.value, '$.payment_scheme') AS scheme
         FROM journal_entries e, json_each(e.payload, '$.payments') p WHERE ${SEALED_FIGURES}`,
    )
    .all(shopId) as { method: string | null; scheme: string | null }[];
  return rows.flatMap((row) => (row.method === null ? [] : row.scheme ? [row.method, settlementKeyOf(row.method, row.scheme)] : [row.method]));
}

function vatKeysOf(db: Db, shopId: string): string[] {
  const catalogue = db
    .prepare("SELECT DISTINCT vat_rate, vat_scheme FROM products WHERE establishment_id = ? AND vat_rate IS NOT NULL AND archived_at IS NULL AND is_system = 0")
    .all(shopId) as { vat_rate: number; vat_scheme: string }[];
  return [...catalogue.map((row) => vatKeyOf(row.vat_rate, row.vat_scheme === 'margin')), ...sealedRatesOf(db, shopId).filter((rate) => rate.taxed).map((rate) => rate.key)];
}

function sealedRatesOf(db: Db, shopId: string) {
  const rows = db
    .prepare(
      `SELECT DISTINCT json_extract(r.value, '$.vat_rate') AS rate, json_extract(r.value, '$.vat_scheme') AS scheme,
              json_extract(e.payload, '$.vat_treatment') AS treatment, json_extract(r.value, '$.vat_cents') <> 0 AS taxed
         FROM journal_entries e, json_each(e.payload, '$.by_rate') r WHERE ${SEALED_FIGURES}`,
    )
    .all(shopId) as { rate: number; scheme: string | null; treatment: string | null; taxed: number }[];
  return rows.map((row) => ({ key: vatKeyOf(row.rate, row.scheme === 'margin'), rate: row.rate, treatment: row.treatment, taxed: row.taxed === 1 }));
}

function exemptKeysOf(db: Db, shopId: string): { key: string; treatment: VatTreatment; rate: number }[] {
  return sealedRatesOf(db, shopId).flatMap((row) =>
    isVatTreatment(row.treatment) && row.treatment !== 'standard' ? [{ key: exemptKeyOf(row.treatment, row.rate), treatment: row.treatment, rate: row.rate }] : [],
  );
}

const distinct = <T>(items: readonly T[], keyOf: (item: T) => string): T[] => [...new Map(items.map((item) => [keyOf(item), item])).values()];

/** Number-like keys (rates) in numeric order, others alphabetically. */
const byKey = (a: { key: string }, b: { key: string }) => a.key.localeCompare(b.key, 'en', { numeric: true });

export function chartOf(db: Db, shopId: string): ChartOfAccounts {
  const chosen = (section: MappingSection) => chosenAccounts(db, shopId, section);
  const category = chosen('category');
  const settlement = chosen('settlement');
  const vat = chosen('vat');
  const exempt = chosen('exempt_revenue');
  const mapped = (keys: readonly string[], accounts: Map<string, { account: string; label: string | null }>): MappedRow[] =>
    [...new Set([...keys, ...accounts.keys()])].map((key) => ({ key, account: accounts.get(key)?.account ?? null, label: accounts.get(key)?.label ?? '' })).sort(byKey);
  return {
    settings: readSettings(db, shopId),
    category: shelvesOf(db, shopId).map((shelf) => ({
      key: shelf.key,
      default_account: shelf.suggested,
      account: category.get(shelf.key)?.account ?? null,
      label: category.get(shelf.key)?.label || shelf.label,
    })),
    settlement: mapped(settlementKeysOf(db, shopId), settlement).map((row) => ({
      ...row,
      default_account: suggestedSettlementAccount(row.key),
      label: row.label || settlementLabel(row.key, treeLocaleOf(localeOf(db, shopId))),
    })),
    // The export books VAT only on the shop's own accounts: a rate has no suggestion.
    vat: mapped(vatKeysOf(db, shopId), vat).map((row) => ({ ...row, default_account: null })),
    exempt_revenue: distinct(exemptKeysOf(db, shopId), (row) => row.key)
      .map((row) => ({
        key: row.key,
        vat_treatment: row.treatment,
        rate: row.rate,
        account: exempt.get(row.key)?.account ?? null,
        label: exempt.get(row.key)?.label ?? '',
        // Without an account of its own, the export books each exempt line on its shelf's account.
        default_account: null,
        needs_review: !exempt.has(row.key),
      }))
      .sort(byKey),
  };
}
