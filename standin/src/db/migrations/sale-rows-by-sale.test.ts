import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { afterEach, expect, test } from 'vitest';
import { migrate, openDatabase } from '../database.ts';
import { migrations } from '../migrations.ts';
import { saleRowsBySale } from './sale-rows-by-sale.ts';

const folders: string[] = [];
afterEach(() => folders.splice(0).forEach((made) => rmSync(made, { recursive: true, force: true })));

/** A data file as the stand-in left it before its sale rows were kept by sale, with one recorded sale. */
function fileBeforeTheStep(): string {
  const folder = mkdtempSync(join(tmpdir(), 'standin-migration-'));
  folders.push(folder);
  const file = join(folder, 'standin.sqlite');
  const db = new Database(file);
  db.pragma('foreign_keys = ON');
  db.function('search_fold', { deterministic: true }, (text: unknown) => text);
  migrate(db, migrations.slice(0, migrations.indexOf(saleRowsBySale)));
  db.exec(`
    INSERT INTO companies (id, name, created_at) VALUES ('co', 'Co', '2026-01-01T00:00:00.000Z');
    INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES ('shop', 'co', 'Shop', 'EUR', 'fr', 'FR', '2026-01-01T00:00:00.000Z');
    INSERT INTO users (id, email, first_name, last_name, created_at) VALUES ('u', 'u@test.invalid', 'U', 'U', '2026-01-01T00:00:00.000Z');
    INSERT INTO registers (id, establishment_id, label, created_at) VALUES ('till', 'shop', 'Till', '2026-01-01T00:00:00.000Z');
    INSERT INTO cash_sessions (id, establishment_id, terminal_id, number, status, opened_at, opened_by, opening_float_cents)
      VALUES ('cs', 'shop', 'till', 1, 'open', '2026-01-01T08:00:00.000Z', 'u', 0);
    INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
        total_ht_cents, total_vat_cents, total_ttc_cents, created_at)
      VALUES ('sale', 'shop', 'till', 'cs', 'T-000001', 'k', 'd', 'u', 2917, 583, 3500, '2026-01-01T09:00:00.000Z');
    INSERT INTO sale_lines (id, sale_id, position, product_id, product_name, quantity, unit_ttc_cents, vat_rate, line_ttc_cents,
        line_discount_cents, line_discount_input_percent, eco_part_ttc_cents, price_rule_label, manual_price, stored_value)
      VALUES ('line-b', 'sale', 1, 'p2', 'Chambre à air', 1, 1000, 5.5, 1000, 0, NULL, 0, NULL, 0, 1),
             ('line-a', 'sale', 0, 'p1', 'Pneu', 2, 1500, 20, 2500, 500, 16.67, 30, 'Soldes', 1, 0);
    INSERT INTO sale_payments (id, sale_id, position, method, amount_cents, received_cents)
      VALUES ('pay-a', 'sale', 0, 'cash', 1000, 2000), ('pay-b', 'sale', 1, 'card', 2500, NULL);
  `);
  db.close();
  return file;
}

const rowsOf = (db: Database.Database, table: string) =>
  db.prepare(`SELECT *, typeof(${table === 'sale_lines' ? 'vat_rate' : 'amount_cents'}) AS stored_as FROM ${table} ORDER BY sale_id, position`).all();

test('a data file from before keeps its sale lines and payments as they were, and they stay final', () => {
  const file = fileBeforeTheStep();
  const before = new Database(file, { readonly: true });
  const lines = rowsOf(before, 'sale_lines');
  const payments = rowsOf(before, 'sale_payments');
  before.close();
  expect(lines).toHaveLength(2);

  const db = openDatabase(file);
  expect(db.pragma('user_version', { simple: true })).toBe(migrations.length);
  expect(rowsOf(db, 'sale_lines')).toEqual(lines);
  expect(rowsOf(db, 'sale_payments')).toEqual(payments);
  // Each table is now the one tree of its primary key: nothing else to write per row.
  for (const table of ['sale_lines', 'sale_payments']) {
    expect(db.pragma(`index_list(${table})`)).toEqual([expect.objectContaining({ origin: 'pk' })]);
  }
  for (const sql of [
    "UPDATE sale_lines SET line_ttc_cents = 1 WHERE sale_id = 'sale'",
    "DELETE FROM sale_lines WHERE sale_id = 'sale'",
    "UPDATE sale_payments SET amount_cents = 1 WHERE sale_id = 'sale'",
    "DELETE FROM sale_payments WHERE sale_id = 'sale'",
  ]) {
    expect(() => db.prepare(sql).run(), sql).toThrow('SALE_RECORD_FINAL');
  }
  // Still a line of its sale, and only one at each place.
  expect(() => db.prepare("INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES ('x', 'nowhere', 0, 'cash', 1)").run()).toThrow(/FOREIGN KEY/);
  expect(() => db.prepare("INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES ('x', 'sale', 1, 'cash', 1)").run()).toThrow(/UNIQUE|PRIMARY KEY/);
  db.close();
});
