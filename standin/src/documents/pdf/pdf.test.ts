import { describe, expect, test } from 'vitest';
import { getDocument, OPS } from 'pdfjs-dist/legacy/build/pdf.mjs';
import type { PrintRow } from '@tarvo/caisse-core';
import { a4Pages, receiptPage, type ReceiptPaper } from './pages.ts';
import { encodeWinAnsi } from './winAnsi.ts';
import { writePdf } from './writer.ts';

/** Every page's size and its text items with their font, in reading order. */
async function readBack(bytes: Buffer) {
  const document = await getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 }).promise;
  const pages = [];
  for (let number = 1; number <= document.numPages; number += 1) {
    const page = await document.getPage(number);
    const content = await page.getTextContent();
    const items = content.items.flatMap((item) => ('str' in item && item.str.trim() !== '' ? [{ text: item.str, font: content.styles[item.fontName]?.fontFamily, x: item.transform[4] as number, y: item.transform[5] as number, size: item.transform[0] as number }] : []));
    pages.push({ view: page.view, items });
  }
  await document.destroy();
  return pages;
}

/** The page's lines top to bottom, each item put back at its column of a monospace cell. */
function linesOf(items: readonly { text: string; x: number; y: number; size: number }[], marginPt: number) {
  const rows = new Map<number, typeof items[number][]>();
  for (const item of items) rows.set(Math.round(item.y * 10), [...(rows.get(Math.round(item.y * 10)) ?? []), item]);
  return [...rows.entries()]
    .sort(([a], [b]) => b - a)
    .map(([, row]) =>
      row.reduce((line, item) => {
        const column = Math.round((item.x - marginPt) / (item.size * 0.6));
        return line.padEnd(column) + item.text;
      }, ''),
    );
}

// 80 mm paper with 48 columns, as the thermal head sees it.
const paper80: ReceiptPaper = { columns: 48, pageWidthPt: (80 * 72) / 25.4, marginPt: 11.238, fontSizePt: 7.0936, rowHeightPt: 9.5764 };

describe('WinAnsi text', () => {
  test.each([
    ['€ and Œ from the upper signs', '€Œœ', [0x80, 0x8c, 0x9c]],
    ['accents of Latin-1', 'éàçÉ', [0xe9, 0xe0, 0xe7, 0xc9]],
    ['a decomposed accent composed first', 'e\u0301', [0xe9]],
    ['narrow and plain no-break spaces as no-break spaces', '1\u202f234\u00a0€', [0x31, 0xa0, 0x32, 0x33, 0x34, 0xa0, 0x80]],
    ['dashes and quotes', '— – ’', [0x97, 0x20, 0x96, 0x20, 0x92]],
    ['a tab as a space', 'a\tb', [0x61, 0x20, 0x62]],
    ['Polish letters as their bare letters', 'ąćęłńśźżĄĆĘŁŃŚŹŻ', [...'acelnszzACELNSZZ'].map((letter) => letter.charCodeAt(0))],
    ['other letters outside Latin-1 too, a bare letter that has its own byte kept', 'āıŝ', [0x61, 0x69, 0x73]],
    ['signs the fonts lack as one "?" each, astral signs included', '→🚲', [0x3f, 0x3f]],
  ])('%s', (_, text, bytes) => {
    expect(encodeWinAnsi(text)).toEqual(bytes);
  });
});

describe('the PDF writer', () => {
  test('writes a cross-reference table whose offsets point at their objects', () => {
    const bytes = writePdf([{ widthPt: 100, heightPt: 100, runs: [{ x: 1, y: 1, text: 'Prix (TTC) \\ 10 €', font: 'Helvetica', sizePt: 9 }] }]);
    const text = bytes.toString('latin1');
    const start = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
    const table = text.slice(start).split('\n');
    expect(table[0]).toBe('xref');
    const count = Number(table[1]!.split(' ')[1]);
    for (let object = 1; object < count; object += 1) {
      const offset = Number(table[2 + object]!.slice(0, 10));
      expect(text.slice(offset, offset + `${object} 0 obj`.length)).toBe(`${object} 0 obj`);
    }
    expect(text).toMatch(/^[\x00-\x7f]*$/);
  });

  test('refuses to write a document without pages', () => {
    expect(() => writePdf([])).toThrow();
  });

  test('a receipt page reads back with its accents, euro sign and fonts, sized to the paper', async () => {
    const rows: PrintRow[] = [
      { kind: 'logo' },
      { kind: 'text', text: '      Vélocité Œuvre', emphasis: 'double' },
      { kind: 'blank' },
      { kind: 'text', text: 'Casque   (taille M)                   49,90\u00a0€', emphasis: 'normal' },
      { kind: 'text', text: 'TOTAL                                 49,90\u00a0€', emphasis: 'bold' },
      { kind: 'barcode', value: '296000001000012837', caption: 'RCT-000128' },
    ];
    const [page] = await readBack(writePdf([receiptPage(rows, paper80)], 'T-000001'));
    expect(page!.view[2]).toBeCloseTo(226.77, 1);
    // Margins above and below, three rows for the logo, two for the double line, four for the barcode, one each for the rest.
    expect(page!.view[3]).toBeCloseTo(2 * 11.238 + (3 + 2 + 1 + 1 + 1 + 4) * 9.5764, 2);
    expect(linesOf(page!.items, paper80.marginPt)).toEqual([
      '      Vélocité Œuvre', // in cells of its own, twice as wide
      'Casque   (taille M)                   49,90 €',
      'TOTAL                                 49,90 €',
      '                   RCT-000128',
    ]);
    const [title, line, total, caption] = ['Vélocité', 'Casque', 'TOTAL', 'RCT-000128'].map((text) => page!.items.find((item) => item.text === text));
    expect(title!.size).toBeCloseTo(2 * 7.0936, 3);
    expect(line!.size).toBeCloseTo(7.0936, 3);
    expect(line!.x).toBeCloseTo(11.238, 2);
    expect(line!.y - total!.y).toBeCloseTo(9.5764, 2);
    // The caption sits under the bars, on the last line of the barcode's four.
    expect(total!.y - caption!.y).toBeCloseTo(4 * 9.5764, 2);
    expect(line!.font).toBe('monospace');
    expect(total!.font).toBe('monospace');
    expect(caption!.size).toBeCloseTo(7.0936, 3);
  });

  test('a barcode row draws its bars inside the printable width, above its caption; a code that cannot be drawn keeps its caption alone', () => {
    const paper = paper80;
    const page = receiptPage([{ kind: 'barcode', value: '296000001000012837', caption: 'RCT-000128' }], paper);
    const caption = page.runs[0]!;
    expect(page.bars!.length).toBeGreaterThan(10);
    for (const bar of page.bars!) {
      expect(bar.x).toBeGreaterThanOrEqual(paper.marginPt);
      expect(bar.x + bar.width).toBeLessThanOrEqual(paper.pageWidthPt - paper.marginPt + 1e-6);
      expect(bar.y).toBeGreaterThan(caption.y + caption.sizePt);
    }
    // Centred: the quiet zones leave as much room on the left as on the right.
    const left = Math.min(...page.bars!.map((bar) => bar.x));
    const right = Math.max(...page.bars!.map((bar) => bar.x + bar.width));
    expect(left - paper.marginPt).toBeCloseTo(paper.pageWidthPt - paper.marginPt - right, 0);
    expect(writePdf([page]).toString('latin1')).toMatch(/0 g (\S+ \S+ \S+ \S+ re ?)+ f/);

    const undrawable = receiptPage([{ kind: 'barcode', value: 'Vélo', caption: 'Vélo' }], paper);
    expect([undrawable.bars, undrawable.runs.map((run) => run.text.trim()), undrawable.heightPt]).toEqual([[], ['Vélo'], 2 * paper.marginPt + paper.rowHeightPt]);
  });

  test('A4 text pages turn over once a page is full', async () => {
    const lines = Array.from({ length: 60 }, (_, index) => ({ text: `Ligne ${index + 1} — réglée`, bold: index === 0 }));
    const pages = await readBack(writePdf(a4Pages(lines)));
    expect(pages.map((page) => page.view.slice(2).map(Math.round))).toEqual([[595, 842], [595, 842]]);
    const first = pages[0]!.items;
    expect(first[0]!.text).toBe('Ligne 1 — réglée');
    expect(first.length + pages[1]!.items.length).toBe(60);
    expect(pages[1]!.items[0]!.text).toBe(`Ligne ${first.length + 1} — réglée`);
    expect(first[0]!.y).toBeGreaterThan(first[1]!.y);
    expect(first.at(-1)!.y).toBeGreaterThan(56);
  });

  test('an empty A4 document is one blank page', async () => {
    const pages = await readBack(writePdf(a4Pages([])));
    expect(pages).toHaveLength(1);
    expect(pages[0]!.items).toEqual([]);
  });
});

describe('images', () => {
  /** Each image a page paints: its pixel size, its RGB samples and where it is drawn (its transform, in points). */
  async function paintedImages(bytes: Buffer, pageNumber = 1) {
    const document = await getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 }).promise;
    const page = await document.getPage(pageNumber);
    const { fnArray, argsArray } = await page.getOperatorList();
    const painted = [];
    let transform: number[] = [];
    for (const [index, fn] of fnArray.entries()) {
      if (fn === OPS.transform) transform = argsArray[index] as number[];
      if (fn !== OPS.paintImageXObject) continue;
      const image = await new Promise<{ width: number; height: number; data: Uint8ClampedArray }>((resolve) => page.objs.get(argsArray[index][0], resolve));
      painted.push({ width: image.width, height: image.height, samples: [...image.data], box: transform.map((value) => Math.round(value)) });
    }
    await document.destroy();
    return painted;
  }

  test('an image line is painted pixel for pixel, scaled to fit its box, below the text before it and above the text after', async () => {
    const image = { width: 3, height: 1, rgb: Buffer.from([0, 0, 0, 255, 255, 255, 10, 20, 30]) };
    const bytes = writePdf(a4Pages([{ text: 'Signé' }, { image }, { text: 'Empreinte' }]));
    expect(bytes.toString('latin1')).toMatch(/^[\x09\x0a\x0d\x20-\x7e]*$/);
    const [painted, ...others] = await paintedImages(bytes);
    expect(others).toEqual([]);
    // Three pixels to one: as wide as the box allows (240 points), a third as high.
    expect(painted).toMatchObject({ width: 3, height: 1, box: [240, 0, 0, 80, 57, expect.any(Number)] });
    expect(painted!.samples).toEqual([...image.rgb]);
    const { items } = (await readBack(bytes))[0]!;
    expect(items.map((item) => item.text)).toEqual(['Signé', 'Empreinte']);
    const top = painted!.box[5]! + painted!.box[3]!;
    expect(items[0]!.y).toBeGreaterThan(top);
    expect(items[1]!.y).toBeLessThan(painted!.box[5]!);
  });

  test('an image that no longer fits on the page starts the next one', async () => {
    const image = { width: 100, height: 100, rgb: Buffer.alloc(30_000, 0x80) };
    const lines = [...Array.from({ length: 50 }, (_, index) => ({ text: `Ligne ${index + 1}` })), { image }];
    const bytes = writePdf(a4Pages(lines));
    const pages = await readBack(bytes);
    expect(pages).toHaveLength(2);
    expect(pages[0]!.items).toHaveLength(50);
    expect(await paintedImages(bytes)).toEqual([]);
    expect((await paintedImages(bytes, 2))[0]).toMatchObject({ width: 100, height: 100, box: [84, 0, 0, 84, 57, 701] });
  });
});
