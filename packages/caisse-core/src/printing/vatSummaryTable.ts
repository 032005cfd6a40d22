// The VAT table at the foot of a receipt: one row per rate with its letter, the exempt sales,
// the goods that show no VAT, and the total, in amount columns sized to fit the paper.
import { vatLettersOf, type VatSummary } from '../vat/vatSummary.ts';
import { printBareAmount, printPercent } from './documentFormat.ts';
import { fillLabel, GIFT_CARD_LABELS, RECEIPT_LABELS } from './labels.ts';
import { alignRight, pad, printLength, truncate, widest, wrap } from './printText.ts';
import type { ReceiptRowBuilder } from './rowBuilder.ts';

const LETTER_WIDTH = 4;

export function appendVatSummaryTable(builder: ReceiptRowBuilder, summary: VatSummary, totalTtcCents: number, sign: 1 | -1 = 1): void {
  const { ctx, columns } = builder;
  const labels = RECEIPT_LABELS[ctx.locale];
  const amount = (cents: number): string => printBareAmount(ctx, sign * cents);
  builder.blank().text(pad(fillLabel(labels.vatBreakdown, ctx.currency), columns));

  const marginOnly =
    summary.hasMargin && summary.rateRows.length === 0 && summary.exemptRows.length === 0 && summary.storedValueCents === 0 &&
    summary.totalHtCents === 0 && summary.totalVatCents === 0;
  if (marginOnly) {
    for (const [label, cents] of [[ctx.texts.marginGoods, summary.marginTtcCents], [labels.vatTotal, totalTtcCents]] as const) {
      const text = amount(cents);
      const room = columns - printLength(text) - 2;
      builder.text(pad(truncate(label, room), room + 2) + text);
    }
    return;
  }

  const rateTexts = summary.rateRows.map((row) => printPercent(ctx, row.rate));
  const amounts = [
    ...summary.rateRows.flatMap((row) => [row.htCents, row.vatCents, row.ttcCents]),
    ...summary.exemptRows.flatMap((row) => [row.htCents, 0, row.ttcCents]),
    summary.marginTtcCents,
    summary.storedValueCents,
    summary.totalHtCents,
    summary.totalVatCents,
    totalTtcCents,
  ].map(amount);
  const letters = vatLettersOf(summary);
  const rateCell = (index: number, width: number): string =>
    pad(letters.get(summary.rateRows[index]!.rate) ?? '', LETTER_WIDTH) + alignRight(rateTexts[index]!, width - LETTER_WIDTH);
  const exemptLabel = (treatment: VatSummary['exemptRows'][number]['treatment']): string => `${ctx.texts.exempt} — ${ctx.texts.treatments[treatment]}`;

  // Amount columns as wide as the widest amount and a gap of two, narrower when the paper is short
  // of room but never below the amount and one space: a cut amount is unreadable, and two amounts
  // side by side would read as one number. The rate column keeps room for its header only while
  // the amounts keep a gap of two. When three amounts cannot stand beside the rate, each row takes
  // two lines.
  const needed = widest(amounts, 0) + 1;
  const roomy = widest(amounts, 7) + 2;
  const rateWidth = widest(rateTexts, 0);
  const fit = (firstColumn: number): number => Math.min(roomy, Math.floor((columns - LETTER_WIDTH - firstColumn) / 3));
  const withHeader = fit(Math.max(rateWidth, printLength(labels.vatRate)));
  const m = withHeader >= roomy - 1 ? withHeader : fit(rateWidth);
  if (m < needed) {
    appendTwoLineRows(builder, Math.min(roomy, Math.floor(columns / 2)), {
      header: [`${labels.vatCode} ${labels.vatRate}`, labels.exclTax, labels.vat, labels.inclTax],
      rates: summary.rateRows.map((rate, index) => [rateCell(index, LETTER_WIDTH + rateWidth), amount(rate.htCents), amount(rate.vatCents), amount(rate.ttcCents)]),
      exempt: summary.exemptRows.map((exempt) => [exemptLabel(exempt.treatment), amount(exempt.htCents), amount(0), amount(exempt.ttcCents)]),
      lastColumn: lastColumnRows(),
      total: [labels.vatTotal, amount(summary.totalHtCents), amount(summary.totalVatCents), amount(totalTtcCents)],
    });
    return;
  }
  const h = columns - 3 * m;

  const row = (first: string, cells: readonly string[]): void => {
    builder.text(pad(first, h) + cells.map((cell) => alignRight(cell, m)).join(''));
  };

  row(pad(labels.vatCode, LETTER_WIDTH) + alignRight(truncate(labels.vatRate, h - LETTER_WIDTH), h - LETTER_WIDTH), [labels.exclTax, labels.vat, labels.inclTax]);
  summary.rateRows.forEach((rate, index) => {
    row(rateCell(index, h), [amount(rate.htCents), amount(rate.vatCents), amount(rate.ttcCents)]);
  });
  for (const exempt of summary.exemptRows) {
    const label = exemptLabel(exempt.treatment);
    const cells = [amount(exempt.htCents), amount(0), amount(exempt.ttcCents)];
    if (printLength(label) < h) row(label, cells);
    else {
      for (const piece of wrap(label, columns)) builder.text(piece);
      row('', cells);
    }
  }
  for (const [label, text] of lastColumnRows()) builder.text(pad(label, h + 2 * m) + alignRight(text, m));
  row(labels.vatTotal, [amount(summary.totalHtCents), amount(summary.totalVatCents), amount(totalTtcCents)]);

  function lastColumnRows(): [string, string][] {
    return [
      ...(summary.hasMargin ? [[ctx.texts.marginGoods, amount(summary.marginTtcCents)] as [string, string]] : []),
      ...(summary.storedValueCents > 0 ? [[GIFT_CARD_LABELS[ctx.locale].recapRow, amount(summary.storedValueCents)] as [string, string]] : []),
    ];
  }
}

/** A row of the table: its first column, then the amounts excluding VAT, of VAT and including VAT. */
type TableRow = readonly [first: string, excluding: string, vat: string, including: string];

/**
 * The table on paper too narrow for three amounts beside the rate: each row prints its rate and
 * the amount excluding VAT, then on a second line the VAT and the amount including it, in two
 * right-hand columns of width `m`.
 */
function appendTwoLineRows(
  builder: ReceiptRowBuilder,
  m: number,
  table: { header: TableRow; rates: readonly TableRow[]; exempt: readonly TableRow[]; lastColumn: readonly [string, string][]; total: TableRow },
): void {
  const { columns } = builder;
  const first = columns - m;
  const rowPair = ([label, excluding, vat, including]: TableRow): void => {
    if (printLength(label) < first) builder.text(pad(label, first) + alignRight(excluding, m));
    else {
      for (const piece of wrap(label, columns)) builder.text(piece);
      builder.text(alignRight(excluding, columns));
    }
    builder.text(alignRight(vat, columns - m) + alignRight(including, m));
  };
  rowPair(table.header);
  table.rates.forEach(rowPair);
  table.exempt.forEach(rowPair);
  for (const [label, text] of table.lastColumn) builder.text(pad(label, first) + alignRight(text, m));
  rowPair(table.total);
}
