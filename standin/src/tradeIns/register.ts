// The trade-in register as the shop reads it: one numbered entry per object bought, over a period
// of the shop's days, and the same entries as a file.

import { csvDialect, csvFile, dayNumber, formatExportAmount, TRADE_IN_REGISTER_SORTS, writeCsv, type CurrencyCode, type TradeInRegisterEntry } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { a4Pages } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { nextDay, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';

const MAX_PERIOD_DAYS = 1100;

const day = z.string({ error: 'INVALID_PERIOD' }).refine((text) => dayNumber(text) !== null, { error: 'INVALID_PERIOD' });
const periodSchema = z
  .object({ from_day: day, to_day: day })
  .refine(({ from_day, to_day }) => {
    const span = dayNumber(to_day)! - dayNumber(from_day)! + 1;
    return span >= 1 && span <= MAX_PERIOD_DAYS;
  }, { error: 'INVALID_PERIOD' });

export const registerQuerySchema = periodSchema.and(
  z.object({
    unsigned: z.enum(['true', 'false'], { error: 'INVALID_FILTER' }).optional(),
    q: z.string({ error: 'INVALID_FILTER' }).max(120, { error: 'INVALID_FILTER' }).optional(),
    sort: z.enum(TRADE_IN_REGISTER_SORTS, { error: 'INVALID_SORT' }).default('no'),
    dir: z.enum(['asc', 'desc'], { error: 'INVALID_SORT' }).default('desc'),
    cursor: z.coerce.number({ error: 'INVALID_CURSOR' }).int({ error: 'INVALID_CURSOR' }).positive({ error: 'INVALID_CURSOR' }).optional(),
    limit: z.coerce.number({ error: 'INVALID_LIMIT' }).int({ error: 'INVALID_LIMIT' }).min(1, { error: 'INVALID_LIMIT' }).max(200, { error: 'INVALID_LIMIT' }).default(50),
  }),
);
export type RegisterQuery = z.infer<typeof registerQuerySchema>;

export const exportQuerySchema = periodSchema.and(z.object({ format: z.enum(['csv', 'pdf'], { error: 'INVALID_FORMAT' }) }));

/** Reads query parameters through a schema; a refusal names the first field's code. */
export function parsedQuery<T>(schema: z.ZodType<T>, query: URLSearchParams): T {
  const parsed = schema.safeParse(Object.fromEntries(query));
  if (!parsed.success) throw new ApiError(400, parsed.error.issues[0]?.message ?? 'INVALID_QUERY');
  return parsed.data;
}

interface EntryRow {
  id: string;
  register_no: number;
  created_at: string;
  kind: string;
  brand: string | null;
  model: string | null;
  serial_number: string | null;
  fnuci_number: string | null;
  condition: string;
  full_name: string | null;
  identity_erased_at: string | null;
  value_cents: number;
  sale_id: string;
  receipt_number: string;
  attestation: TradeInRegisterEntry['attestation'];
}

const entryOf = (row: EntryRow): TradeInRegisterEntry => ({
  id: row.id,
  no: row.register_no,
  date: row.created_at,
  object: { kind: row.kind, brand: row.brand, model: row.model, serial_number: row.serial_number, fnuci_number: row.fnuci_number, condition: row.condition },
  seller: row.identity_erased_at ? { name: null, identity_erased: true } : { name: row.full_name, identity_erased: false },
  value_cents: row.value_cents,
  sale: { id: row.sale_id, receipt_number: row.receipt_number },
  attestation: row.identity_erased_at ? 'erased' : row.attestation,
});

const SELECT = `SELECT t.id, t.register_no, t.created_at, t.kind, t.brand, t.model, t.serial_number, t.fnuci_number, t.condition, s.full_name, s.identity_erased_at,
    t.value_cents, t.sale_id, sa.receipt_number, t.attestation
  FROM trade_ins t JOIN trade_in_sellers s ON s.id = t.seller_id JOIN sales sa ON sa.id = t.sale_id`;

// Fixed column expressions by sort name: the request only ever picks one of these.
const ORDER: Readonly<Record<(typeof TRADE_IN_REGISTER_SORTS)[number], string>> = {
  no: 't.register_no',
  date: 't.created_at',
  object: "t.kind || ' ' || coalesce(t.brand, '') || ' ' || coalesce(t.model, '')",
  seller: "coalesce(s.full_name, '')",
  value: 't.value_cents',
  sale: 'sa.receipt_number',
  attestation: 't.attestation',
};

interface Period {
  from_day: string;
  to_day: string;
}

function periodFilter(db: Db, establishmentId: string, period: Period) {
  const zone = shopTimeZone(db, establishmentId);
  return { from: startOfDayIn(period.from_day, zone).toISOString(), to: startOfDayIn(nextDay(period.to_day), zone).toISOString() };
}

function selectEntries(db: Db, establishmentId: string, query: Period & Partial<Pick<RegisterQuery, 'unsigned' | 'q' | 'sort' | 'dir'>>, page: { limit: number; offset: number } | null): TradeInRegisterEntry[] {
  const { from, to } = periodFilter(db, establishmentId, query);
  const where = ['t.establishment_id = ?', 't.created_at >= ?', 't.created_at < ?'];
  const values: (string | number)[] = [establishmentId, from, to];
  if (query.unsigned === 'true') where.push("t.attestation = 'unsigned' AND s.identity_erased_at IS NULL");
  const q = query.q?.trim();
  if (q) {
    where.push("(t.brand LIKE ? ESCAPE '\\' OR t.model LIKE ? ESCAPE '\\' OR t.serial_number LIKE ? ESCAPE '\\' OR t.fnuci_number LIKE ? ESCAPE '\\' OR (s.identity_erased_at IS NULL AND s.full_name LIKE ? ESCAPE '\\') OR sa.receipt_number LIKE ? ESCAPE '\\')");
    const pattern = `%${q.replace(/[\\%_]/g, (character) => `\\${character}`)}%`;
    values.push(pattern, pattern, pattern, pattern, pattern, pattern);
  }
  const direction = query.dir === 'asc' ? 'ASC' : 'DESC';
  const order = `${ORDER[query.sort ?? 'no']} ${direction}, t.register_no ${direction}`;
  const limit = page ? ` LIMIT ${page.limit + 1} OFFSET ${page.offset}` : '';
  const rows = db.prepare(`${SELECT} WHERE ${where.join(' AND ')} ORDER BY ${order}${limit}`).all(...values) as EntryRow[];
  return rows.map(entryOf);
}

/** A page of entries; the cursor is where the next page starts. */
export function registerPage(db: Db, establishmentId: string, query: RegisterQuery): { entries: TradeInRegisterEntry[]; next_cursor: number | null } {
  const offset = query.cursor ?? 0;
  const rows = selectEntries(db, establishmentId, query, { limit: query.limit, offset });
  const more = rows.length > query.limit;
  return { entries: rows.slice(0, query.limit), next_cursor: more ? offset + query.limit : null };
}

export function registerEntry(db: Db, establishmentId: string, id: string): TradeInRegisterEntry {
  const row = db.prepare(`${SELECT} WHERE t.establishment_id = ? AND t.id = ?`).get(establishmentId, id) as EntryRow | undefined;
  if (!row) throw new ApiError(404, 'TRADE_IN_NOT_FOUND', id);
  return entryOf(row);
}

const ATTESTATION_LABELS: Readonly<Record<TradeInRegisterEntry['attestation'], string>> = { signed: 'Signée', unsigned: 'Non signée', erased: 'Effacée' };
const ERASED_SELLER = 'Identité effacée';
const EXPORT_HEADER = ['N°', 'Date', 'Objet', 'Marque', 'Modèle', 'N° de série', 'Marquage', 'Vendeur', 'Valeur', 'Ticket', 'Attestation'];

function exportRows(entries: readonly TradeInRegisterEntry[], currency: CurrencyCode, mark: ',' | '.'): string[][] {
  return entries.map((entry) => [
    String(entry.no), entry.date, entry.object.kind, entry.object.brand ?? '', entry.object.model ?? '', entry.object.serial_number ?? '', entry.object.fnuci_number ?? '',
    entry.seller.identity_erased ? ERASED_SELLER : (entry.seller.name ?? ''), formatExportAmount(entry.value_cents, currency, mark), entry.sale.receipt_number,
    ATTESTATION_LABELS[entry.attestation],
  ]);
}

/** The period's entries, oldest first, as the file the shop keeps. */
export function registerFile(db: Db, establishmentId: string, query: z.infer<typeof exportQuerySchema>) {
  const shop = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string };
  const entries = selectEntries(db, establishmentId, { ...query, sort: 'no', dir: 'asc' }, null);
  const name = `registre-reprises-${query.from_day}-${query.to_day}`;
  if (query.format === 'csv') {
    const dialect = csvDialect(shop.locale);
    const file = csvFile(writeCsv([EXPORT_HEADER, ...exportRows(entries, shop.currency, dialect.decimalMark)], dialect, { trailingEol: true }));
    return { bytes: Buffer.from(file.text, 'utf8'), contentType: file.contentType, fileName: `${name}.csv` };
  }
  const title = `Registre des reprises du ${query.from_day} au ${query.to_day}`;
  const lines = [{ text: title, bold: true }, { text: '' }, ...exportRows(entries, shop.currency, ',').map((row) => ({ text: row.filter((cell) => cell !== '').join(' · ') }))];
  return { bytes: writePdf(a4Pages(lines), title), contentType: 'application/pdf', fileName: `${name}.pdf` };
}
