// A small PDF writer: pages of positioned text in the standard fonts, which every reader has, so
// nothing is embedded, coloured rectangles, and RGB or JPEG images. Strings are written with octal escapes and image samples
// compressed then in hexadecimal, so the file is plain ASCII and each object's offset is its
// position in the text.

import { deflateSync } from 'node:zlib';
import type { JpegImage } from './jpeg-image.ts';
import type { RgbImage } from './png-image.ts';
import { pdfString } from './winAnsi.ts';

export type FontFace = 'Courier' | 'Courier-Bold' | 'Helvetica' | 'Helvetica-Bold';

/** Text whose baseline starts at (x, y), in points from the page's lower left corner. */
export interface TextRun {
  x: number;
  y: number;
  text: string;
  font: FontFace;
  sizePt: number;
}

/** A filled black rectangle whose lower left corner is (x, y): a barcode's bar. */
export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A rectangle filled with a colour (`#RRGGBB`), drawn beneath everything else of its page. */
export interface Fill {
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
}

/** An image drawn in the box whose lower left corner is (x, y), beneath the page's text. */
export interface PlacedImage {
  x: number;
  y: number;
  width: number;
  height: number;
  image: RgbImage | JpegImage;
}

export interface PdfPage {
  widthPt: number;
  heightPt: number;
  runs: readonly TextRun[];
  bars?: readonly Bar[];
  images?: readonly PlacedImage[];
  fills?: readonly Fill[];
}

const number = (value: number) => String(Math.round(value * 1000) / 1000);

function contentOf(page: PdfPage, fontNames: ReadonlyMap<FontFace, string>): string {
  const text = page.runs.map((run) => `BT /${fontNames.get(run.font)} ${number(run.sizePt)} Tf ${number(run.x)} ${number(run.y)} Td ${pdfString(run.text)} Tj ET`);
  const bars = page.bars?.length ? [`0 g ${page.bars.map((bar) => `${number(bar.x)} ${number(bar.y)} ${number(bar.width)} ${number(bar.height)} re`).join(' ')} f`] : [];
  const images = (page.images ?? []).map((placed, index) => `q ${number(placed.width)} 0 0 ${number(placed.height)} ${number(placed.x)} ${number(placed.y)} cm /Im${index + 1} Do Q`);
  const fills = (page.fills ?? []).map((fill) => `q ${rgbOf(fill.color)} rg ${number(fill.x)} ${number(fill.y)} ${number(fill.width)} ${number(fill.height)} re f Q`);
  return [...fills, ...images, ...text, ...bars].join('\n');
}

/** `#RRGGBB` as the PDF's three fractions. */
const rgbOf = (color: string) => [1, 3, 5].map((at) => number(parseInt(color.slice(at, at + 2), 16) / 255)).join(' ');

function imageObject(image: RgbImage | JpegImage): string {
  const [colours, filter, bytes] = 'jpeg' in image ? [image.grey ? 'DeviceGray' : 'DeviceRGB', 'DCTDecode', image.jpeg] : ['DeviceRGB', 'FlateDecode', deflateSync(image.rgb)];
  const samples = `${bytes.toString('hex')}>`;
  return (
    `<< /Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} /ColorSpace /${colours} /BitsPerComponent 8 ` +
    `/Filter [/ASCIIHexDecode /${filter}] /Length ${samples.length} >>\nstream\n${samples}\nendstream`
  );
}

/** The bytes of a PDF holding these pages in order; the title shows in the reader's window. */
export function writePdf(pages: readonly PdfPage[], title?: string): Buffer {
  if (pages.length === 0) throw new Error('a PDF needs at least one page');
  const faces = [...new Set(pages.flatMap((page) => page.runs.map((run) => run.font)))];
  const fontNames = new Map(faces.map((face, index) => [face, `F${index + 1}`]));

  // Objects: 1 catalogue, 2 page tree, 3 information, then the fonts, then each page and its
  // content, then the pages' images in order.
  const objects: string[] = [];
  const firstFont = 4;
  const firstPage = firstFont + faces.length;
  const pageRefs = pages.map((_, index) => `${firstPage + index * 2} 0 R`);
  objects.push('<< /Type /Catalog /Pages 2 0 R >>');
  objects.push(`<< /Type /Pages /Kids [${pageRefs.join(' ')}] /Count ${pages.length} >>`);
  objects.push(`<< /Producer (Tarvo)${title ? ` /Title ${pdfString(title)}` : ''} >>`);
  for (const face of faces) objects.push(`<< /Type /Font /Subtype /Type1 /BaseFont /${face} /Encoding /WinAnsiEncoding >>`);
  const fontResources = faces.map((face) => `/${fontNames.get(face)} ${firstFont + faces.indexOf(face)} 0 R`).join(' ');
  let nextImage = firstPage + pages.length * 2;
  pages.forEach((page, index) => {
    const contentRef = firstPage + index * 2 + 1;
    const imageResources = (page.images ?? []).map((_, at) => `/Im${at + 1} ${nextImage + at} 0 R`);
    nextImage += imageResources.length;
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${number(page.widthPt)} ${number(page.heightPt)}] ` +
        `/Resources << /Font << ${fontResources} >>${imageResources.length ? ` /XObject << ${imageResources.join(' ')} >>` : ''} >> /Contents ${contentRef} 0 R >>`,
    );
    const content = contentOf(page, fontNames);
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  });
  for (const page of pages) for (const placed of page.images ?? []) objects.push(imageObject(placed.image));

  let text = '%PDF-1.4\n';
  const offsets = objects.map((body, index) => {
    const offset = text.length;
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R /Info 3 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}
