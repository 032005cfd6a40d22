import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { afterEach, expect, test } from 'vitest';
import { giftCardArticleId, seedGiftCardArticle } from '../../storedValue/sale-gift-cards.ts';
import { migrate, openDatabase } from '../database.ts';
import { migrations } from '../migrations.ts';
import { giftCardArticles } from './gift-card-articles.ts';

const folders: string[] = [];
afterEach(() => folders.splice(0).forEach((made) => rmSync(made, { recursive: true, force: true })));

/** A data file from before the step: one shop without its gift-card article, one that already has it. */
function fileBeforeTheStep(): { file: string; kept: string } {
  const folder = mkdtempSync(join(tmpdir(), 'standin-migration-'));
  folders.push(folder);
  const file = join(folder, 'standin.sqlite');
  const db = new Database(file);
  db.function('search_fold', { deterministic: true }, (text: unknown) => text);
  migrate(db, migrations.slice(0, migrations.indexOf(giftCardArticles)));
  db.exec(`
    INSERT INTO companies (id, name, created_at) VALUES ('co', 'Co', '2026-01-01T00:00:00.000Z');
    INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES
      ('old', 'co', 'Old', 'EUR', 'fr', 'FR', '2026-01-01T00:00:00.000Z'),
      ('new', 'co', 'New', 'EUR', 'fr', 'FR', '2026-01-01T00:00:00.000Z');
  `);
  const kept = seedGiftCardArticle(db, 'new', '2026-01-01T00:00:00.000Z');
  db.close();
  return { file, kept };
}

const articlesOf = (db: Database.Database, shop: string) =>
  db.prepare("SELECT id, type, vat_rate, price_cents, is_system, for_sale FROM products WHERE establishment_id = ? AND system_kind = 'system_gift_card'").all(shop) as { id: string }[];

test('gives each shop without a gift-card article its article once, and leaves a shop that has it as it is', () => {
  const { file, kept } = fileBeforeTheStep();
  const db = openDatabase(file);
  const [article] = articlesOf(db, 'old');
  expect(articlesOf(db, 'old')).toEqual([{ id: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/), type: 'service', vat_rate: 0, price_cents: null, is_system: 1, for_sale: 1 }]);
  expect(giftCardArticleId(db, 'old')).toBe(article!.id);
  expect(articlesOf(db, 'new').map((row) => row.id)).toEqual([kept]);

  db.exec(giftCardArticles);
  expect([articlesOf(db, 'old').length, articlesOf(db, 'new').length]).toEqual([1, 1]);
  db.close();
});
