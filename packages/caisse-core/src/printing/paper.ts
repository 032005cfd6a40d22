// The paper as a 203 dpi thermal head sees it, in PDF points (72 to the inch): a character cell
// is 12 dots wide and a row 27 dots high, and the font is sized so a cell holds one glyph.

export interface PaperGeometry {
  readonly widthMm: number;
  readonly columns: number;
  readonly pageWidthPt: number;
  readonly cellWidthPt: number;
  /** Left and right, so that the columns sit in the middle of the paper. */
  readonly marginPt: number;
  readonly fontSizePt: number;
  readonly rowHeightPt: number;
}

/** The column counts a printer may be set to, in the order they are offered. */
export const PAPER_COLUMNS = [32, 42, 48] as const;

const DOTS_PER_INCH = 203;
const POINTS_PER_INCH = 72;
const CELL_WIDTH_PT = (12 * POINTS_PER_INCH) / DOTS_PER_INCH;
const ROW_HEIGHT_PT = (27 * POINTS_PER_INCH) / DOTS_PER_INCH;
// A monospaced glyph is 0.6 of its font size wide.
const GLYPH_WIDTH_RATIO = 0.6;

function paper(widthMm: number, columns: number): PaperGeometry {
  const pageWidthPt = (widthMm * POINTS_PER_INCH) / 25.4;
  return {
    widthMm,
    columns,
    pageWidthPt,
    cellWidthPt: CELL_WIDTH_PT,
    marginPt: (pageWidthPt - columns * CELL_WIDTH_PT) / 2,
    fontSizePt: CELL_WIDTH_PT / GLYPH_WIDTH_RATIO,
    rowHeightPt: ROW_HEIGHT_PT,
  };
}

/** 58 mm paper for 32 columns, 80 mm for any other count (48 being the usual one). */
export function paperFor(columns: number): PaperGeometry {
  return paper(columns === 32 ? 58 : 80, columns);
}
