// The gift receipt: the sale's receipt without a price or a payment, so the person given the goods
// can exchange them. Gift cards sold on the sale are left out: they are handed over on their own slip.

import {
  alignRight,
  appendShopHeader,
  pad,
  printedReceiptNumber,
  printLength,
  printNumber,
  RECEIPT_LABELS,
  ReceiptRowBuilder,
  widest,
  wrap,
  type DocumentLanguage,
  type PaperGeometry,
  type PrintRow,
  type ReceiptLine,
  type SaleReceiptRecord,
} from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';

const TITLE: Readonly<Record<DocumentLanguage, string>> = {
  fr: 'TICKET CADEAU',
  en: 'GIFT RECEIPT',
  de: 'GESCHENKBELEG',
  es: 'TICKET REGALO',
  it: 'SCONTRINO REGALO',
  nl: 'CADEAUBONNETJE',
  pl: 'PARAGON PREZENTOWY',
  pt: 'TALÃO DE OFERTA',
};

/** Whether the sale sold anything but gift cards. */
export function holdsSomethingToGive(db: Db, saleId: string): boolean {
  return db.prepare('SELECT 1 FROM sale_lines WHERE sale_id = ? AND stored_value = 0 LIMIT 1').get(saleId) !== undefined;
}

const labelOf = (line: ReceiptLine): string => {
  const custom = line.custom_label?.trim();
  if (custom) return custom;
  const variant = line.variant_label?.trim();
  return variant ? `${line.product_name} - ${variant}` : line.product_name;
};

/** An entry of the list: a line alone, or a pack in the place of its first line with its lines under it. */
type Entry = { name: string; quantity: number; parts: readonly ReceiptLine[] };

function entriesOf(record: SaleReceiptRecord): Entry[] {
  const packs = new Map(record.packs.map((pack) => [pack.key, pack]));
  const entries: Entry[] = [];
  const placed = new Map<string, ReceiptLine[]>();
  for (const line of record.lines.filter((candidate) => !candidate.stored_value)) {
    const pack = line.pack_key ? packs.get(line.pack_key) : undefined;
    if (!pack) entries.push({ name: labelOf(line), quantity: line.quantity, parts: [] });
    else if (placed.has(pack.key)) placed.get(pack.key)!.push(line);
    else {
      const parts = [line];
      placed.set(pack.key, parts);
      entries.push({ name: pack.name, quantity: pack.quantity, parts });
    }
  }
  return entries;
}

export function giftReceiptRows(record: SaleReceiptRecord, paper: PaperGeometry): PrintRow[] {
  const { ctx } = record;
  const labels = RECEIPT_LABELS[ctx.locale];
  const builder = new ReceiptRowBuilder(ctx, paper.columns);
  builder.trainingBand();
  appendShopHeader(builder, record.legal, record.has_logo, record.phone);
  builder.thinRule();
  const title = TITLE[ctx.locale];
  builder.centred(title, printLength(title) <= builder.halfColumns ? 'double' : 'bold');
  builder.thinRule();
  builder.pair(labels.date, record.occurred_at_label);
  builder.pair(labels.receiptNumber, printedReceiptNumber(ctx, record.receipt_number));
  builder.thinRule();

  const entries = entriesOf(record);
  const quantityWidth = widest(entries.map((entry) => printNumber(ctx, entry.quantity)), 3);
  const nameWidth = paper.columns - quantityWidth - 2;
  for (const entry of entries) {
    const [first = '', ...rest] = wrap(entry.name, nameWidth);
    builder.text(`${pad(first, nameWidth)}  ${alignRight(printNumber(ctx, entry.quantity), quantityWidth)}`);
    for (const piece of rest) builder.indented(piece);
    for (const part of entry.parts) for (const piece of wrap(`${printNumber(ctx, part.quantity)} × ${labelOf(part)}`, paper.columns - 4)) builder.indented(piece, 4);
  }
  builder.thinRule();
  const given = record.lines.filter((line) => !line.stored_value).reduce((sum, line) => sum + line.quantity, 0);
  builder.pair(labels.articleCount, printNumber(ctx, given));
  builder.trainingBand();
  return builder.rows;
}
