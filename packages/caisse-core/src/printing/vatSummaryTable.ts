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
  ].map(amount);
  // Amount columns as wide as the widest amount and a gap of two, narrower when the paper is short
  // of room. The rate column keeps room for its header only while that leaves a space between
  // amounts: two amounts printed side by side would read as one number.
  const roomy = widest(amounts, 7) + 2;
  const rateWidth = widest(rateTexts, 0);
  const fit = (firstColumn: number): number => Math.min(roomy, Math.floor((columns - LETTER_WIDTH - firstColumn) / 3));
  const withHeader = fit(Math.max(rateWidth, printLength(labels.vatRate)));
  const m = withHeader >= roomy - 1 ? withHeader : fit(rateWidth);
  const h = columns - 3 * m;

  const row = (first: string, cells: readonly string[]): void => {
    builder.text(pad(first, h) + cells.map((cell) => alignRight(truncate(cell, m), m)).join(''));
  };
  const lastColumn = (label: string, cents: number): void => {
    builder.text(pad(label, h + 2 * m) + alignRight(amount(cents), m));
  };

  row(pad(labels.vatCode, LETTER_WIDTH) + alignRight(truncate(labels.vatRate, h - LETTER_WIDTH), h - LETTER_WIDTH), [labels.exclTax, labels.vat, labels.inclTax]);
  const letters = vatLettersOf(summary);
  summary.rateRows.forEach((rate, index) => {
    const first = pad(letters.get(rate.rate) ?? '', LETTER_WIDTH) + alignRight(rateTexts[index]!, h - LETTER_WIDTH);
    row(first, [amount(rate.htCents), amount(rate.vatCents), amount(rate.ttcCents)]);
  });
  for (const exempt of summary.exemptRows) {
    const label = `${ctx.texts.exempt} — ${ctx.texts.treatments[exempt.treatment]}`;
    const cells = [amount(exempt.htCents), amount(0), amount(exempt.ttcCents)];
    if (printLength(label) < h) row(label, cells);
    else {
      for (const piece of wrap(label, columns)) builder.text(piece);
      row('', cells);
    }
  }
  if (summary.hasMargin) lastColumn(ctx.texts.marginGoods, summary.marginTtcCents);
  if (summary.storedValueCents > 0) lastColumn(GIFT_CARD_LABELS[ctx.locale].recapRow, summary.storedValueCents);
  row(labels.vatTotal, [amount(summary.totalHtCents), amount(summary.totalVatCents), amount(totalTtcCents)]);
}
