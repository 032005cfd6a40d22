// The two page shapes documents are drawn on: a receipt as the thermal printer would print it,
// and plain A4 text pages.

import { centre, emphasisStyle, type PrintRow } from '@tarvo/caisse-core';
import type { PdfPage, TextRun } from './writer.ts';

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

function rowHeights(row: PrintRow, paper: ReceiptPaper): number {
  if (row.kind === 'logo') return LOGO_ROWS * paper.rowHeightPt;
  if (row.kind === 'text') return emphasisStyle(row.emphasis).scale * paper.rowHeightPt;
  return paper.rowHeightPt;
}

/**
 * One page as long as the receipt, in Courier whose cell is the printer's: double rows at twice the
 * size, bold ones in Courier-Bold; a barcode shows as its caption, centred.
 */
export function receiptPage(rows: readonly PrintRow[], paper: ReceiptPaper): PdfPage {
  const height = rows.reduce((sum, row) => sum + rowHeights(row, paper), 0) + 2 * paper.marginPt;
  const runs: TextRun[] = [];
  let top = paper.marginPt;
  for (const row of rows) {
    const rowHeight = rowHeights(row, paper);
    const baseline = height - top - rowHeight * BASELINE;
    top += rowHeight;
    if (row.kind === 'text' && row.text.trim() !== '') {
      const { scale, bold } = emphasisStyle(row.emphasis);
      runs.push({ x: paper.marginPt, y: baseline, text: row.text, font: bold ? 'Courier-Bold' : 'Courier', sizePt: paper.fontSizePt * scale });
    } else if (row.kind === 'barcode') {
      runs.push({ x: paper.marginPt, y: baseline, text: centre(row.caption, paper.columns), font: 'Courier', sizePt: paper.fontSizePt });
    }
  }
  return { widthPt: paper.pageWidthPt, heightPt: height, runs };
}

export interface A4Line {
  text: string;
  bold?: boolean;
}

const A4 = { widthPt: 595.28, heightPt: 841.89, marginPt: 56.69, fontSizePt: 10, leadingPt: 14 };

/** A4 portrait pages of text lines in Helvetica, as many as the lines need (one, blank, for none). */
export function a4Pages(lines: readonly A4Line[]): PdfPage[] {
  const perPage = Math.floor((A4.heightPt - 2 * A4.marginPt) / A4.leadingPt);
  const pages: PdfPage[] = [];
  for (let start = 0; start === 0 || start < lines.length; start += perPage) {
    const runs = lines.slice(start, start + perPage).flatMap((line, index): TextRun[] =>
      line.text.trim() === ''
        ? []
        : [{
            x: A4.marginPt,
            y: A4.heightPt - A4.marginPt - (index + 1) * A4.leadingPt + (A4.leadingPt - A4.fontSizePt),
            text: line.text,
            font: line.bold ? 'Helvetica-Bold' : 'Helvetica',
            sizePt: A4.fontSizePt,
          }],
    );
    pages.push({ widthPt: A4.widthPt, heightPt: A4.heightPt, runs });
  }
  return pages;
}
