/** A small but complete PDF for previews: pages of a given size, each with a title and a filled box. */
export interface TinyPage {
  width: number;
  height: number;
  title: string;
}

export const A4 = { width: 595, height: 842 } as const;

/** The PDF's bytes; the title uses Helvetica, a standard font the file does not embed. */
export function tinyPdf(pages: readonly TinyPage[]): Uint8Array {
  const objects: string[] = [];
  const add = (body: string) => objects.push(body);
  const pageIds = pages.map((_, index) => 4 + index * 2);
  add('<< /Type /Catalog /Pages 2 0 R >>');
  add(`<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`);
  add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
  for (const [index, page] of pages.entries()) {
    // Offsets below count characters as bytes.
    if (!/^[\x20-\x7e]*$/.test(page.title)) throw new Error(`page titles are printable ASCII: ${page.title}`);
    const title = page.title.replace(/[\\()]/g, (character) => `\\${character}`);
    const content = `0.15 0.35 0.75 rg 56 56 ${page.width - 112} ${Math.round(page.height / 3)} re f 0 g BT /F1 28 Tf 56 ${page.height - 96} Td (${title}) Tj ET`;
    add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${page.width} ${page.height}] /Resources << /Font << /F1 3 0 R >> >> /Contents ${pageIds[index]! + 1} 0 R >>`);
    add(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  }
  let text = '%PDF-1.4\n';
  const offsets = objects.map((body, index) => {
    const offset = text.length;
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  text += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}
