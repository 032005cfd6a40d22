import { writePdf } from '../../standin/src/documents/pdf/writer.ts';

/** A page of a preview's test document: its size in points and a title. */
export interface TinyPage {
  width: number;
  height: number;
  title: string;
}

export const A4 = { width: 595, height: 842 } as const;

/** A PDF for previews, written by the stand-in's own writer: each page a title over a filled box. */
export function tinyPdf(pages: readonly TinyPage[]): Uint8Array {
  return new Uint8Array(
    writePdf(
      pages.map((page) => ({
        widthPt: page.width,
        heightPt: page.height,
        runs: [{ x: 56, y: page.height - 96, text: page.title, font: 'Helvetica' as const, sizePt: 28 }],
        bars: [{ x: 56, y: 56, width: page.width - 112, height: Math.round(page.height / 3) }],
      })),
    ),
  );
}
