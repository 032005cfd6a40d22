// The two page shapes documents are drawn on: a receipt as the thermal printer would print it,
// and plain A4 text pages.

import { centre, emphasisStyle, encodeBarcode, type PrintRow } from '@tarvo/caisse-core';
import type { RgbImage } from './png-image.ts';
import type { Bar, PdfPage, PlacedImage, TextRun } from './writer.ts';

/** What a receipt page needs of the paper: its width and the printer's cell, row and margin sizes. */
export interface ReceiptPaper {
  columns: number;
  pageWidthPt: number;
  marginPt: number;
  fontSizePt: number;
  rowHeightPt: number;
}

// Rows left free for a stamped logo, and the baseline's place in a row (Courier's descent).
const LOGO_ROWS = 3;
const BASELINE = 0.78;
// A barcode: bars three rows high over its caption; a module is two printer dots while the symbol fits.
const BAR_ROWS = 3;
const MODULE_PT = (2 * 72) / 203;

function rowHeights(row: PrintRow, paper: ReceiptPaper): number {
  if (row.kind === 'logo') return LOGO_ROWS * paper.rowHeightPt;
  if (row.kind === 'text') return emphasisStyle(row.emphasis).scale * paper.rowHeightPt;
  if (row.kind === 'barcode' && encodeBarcode(row.value)) return (BAR_ROWS + 1) * paper.rowHeightPt;
  return paper.rowHeightPt;
}

/** The bars of a code, centred on the paper's printable width, their tops at `top` points from the page's top. */
function barsOf(value: string, paper: ReceiptPaper, pageHeight: number, top: number): Bar[] {
  const symbol = encodeBarcode(value);
  if (!symbol) return [];
  const printable = paper.columns * paper.fontSizePt * 0.6;
  const modules = symbol.quietLeft + symbol.modules.length + symbol.quietRight;
  const moduleWidth = Math.min(MODULE_PT, printable / modules);
  const left = paper.marginPt + (printable - modules * moduleWidth) / 2 + symbol.quietLeft * moduleWidth;
  const height = BAR_ROWS * paper.rowHeightPt * 0.9;
  const bars: Bar[] = [];
  symbol.modules.forEach((bar, index) => {
    if (!bar) return;
    const last = bars.at(-1);
    const x = left + index * moduleWidth;
    // Neighbouring bar modules make one wider bar.
    if (last && Math.abs(last.x + last.width - x) < 1e-9) last.width += moduleWidth;
    else bars.push({ x, y: pageHeight - top - height, width: moduleWidth, height });
  });
  return bars;
}

/**
 * One page as long as the receipt, in Courier whose cell is the printer's: double rows at twice the
 * size, bold ones in Courier-Bold; a barcode as its bars over its centred caption (the caption
 * alone for a code that cannot be drawn).
 */
export function receiptPage(rows: readonly PrintRow[], paper: ReceiptPaper): PdfPage {
  const height = rows.reduce((sum, row) => sum + rowHeights(row, paper), 0) + 2 * paper.marginPt;
  const runs: TextRun[] = [];
  const bars: Bar[] = [];
  let top = paper.marginPt;
  for (const row of rows) {
    const rowTop = top;
    top += rowHeights(row, paper);
    // Text sits on the last line of its row, at the size the row prints it.
    const baselineIn = (lineHeight: number) => height - top + lineHeight * (1 - BASELINE);
    if (row.kind === 'text' && row.text.trim() !== '') {
      const { scale, bold } = emphasisStyle(row.emphasis);
      runs.push({ x: paper.marginPt, y: baselineIn(scale * paper.rowHeightPt), text: row.text, font: bold ? 'Courier-Bold' : 'Courier', sizePt: paper.fontSizePt * scale });
    } else if (row.kind === 'barcode') {
      bars.push(...barsOf(row.value, paper, height, rowTop));
      runs.push({ x: paper.marginPt, y: baselineIn(paper.rowHeightPt), text: centre(row.caption, paper.columns), font: 'Courier', sizePt: paper.fontSizePt });
    }
  }
  return { widthPt: paper.pageWidthPt, heightPt: height, runs, bars };
}

/** A line of text, or an image drawn at most `IMAGE_BOX` large over the lines it needs. */
export type A4Line = { text: string; bold?: boolean } | { image: RgbImage };

const A4 = { widthPt: 595.28, heightPt: 841.89, marginPt: 56.69, fontSizePt: 10, leadingPt: 14 };
const IMAGE_BOX = { widthPt: 240, heightPt: 6 * A4.leadingPt };

/** The image's size on the page: scaled, keeping its proportions, to fit the box. */
function drawnSize({ width, height }: RgbImage): { width: number; height: number } {
  const scale = Math.min(IMAGE_BOX.widthPt / width, IMAGE_BOX.heightPt / height);
  return { width: width * scale, height: height * scale };
}

const rowsOf = (line: A4Line) => ('image' in line ? Math.ceil(drawnSize(line.image).height / A4.leadingPt) : 1);

/** A4 portrait pages of text lines in Helvetica and images, as many as the lines need (one, blank, for none). */
export function a4Pages(lines: readonly A4Line[]): PdfPage[] {
  const perPage = Math.floor((A4.heightPt - 2 * A4.marginPt) / A4.leadingPt);
  const pages: PdfPage[] = [];
  let page: { runs: TextRun[]; images: PlacedImage[] } = { runs: [], images: [] };
  let row = 0;
  const endPage = () => {
    pages.push({ widthPt: A4.widthPt, heightPt: A4.heightPt, ...page });
    page = { runs: [], images: [] };
    row = 0;
  };
  for (const line of lines) {
    const rows = rowsOf(line);
    if (row > 0 && row + rows > perPage) endPage();
    const top = A4.heightPt - A4.marginPt - row * A4.leadingPt;
    if ('image' in line) {
      const size = drawnSize(line.image);
      page.images.push({ x: A4.marginPt, y: top - size.height, ...size, image: line.image });
    } else if (line.text.trim() !== '') {
      page.runs.push({ x: A4.marginPt, y: top - A4.fontSizePt, text: line.text, font: line.bold ? 'Helvetica-Bold' : 'Helvetica', sizePt: A4.fontSizePt });
    }
    row += rows;
  }
  endPage();
  return pages;
}
