import { describe, expect, it } from 'vitest';
import { encodeEscPos, encodePrintText, type EscPosOptions } from './escPos.ts';
import type { PrintEmphasis, PrintRow } from './printRow.ts';

const header = (table: number) => [27, 64, 28, 46, 27, 116, table, 27, 77, 0];
const FEED = [10, 10, 10, 10];
const CUT = [29, 86, 66, 0];
const BOLD_ON = [27, 69, 1];
const BOLD_OFF = [27, 69, 0];
const DOUBLE_ON = [29, 33, 17];
const DOUBLE_OFF = [29, 33, 0];
const ascii = (text: string) => Array.from(text, (character) => character.charCodeAt(0));
const line = (text: string) => [...ascii(text), 10];

const options: EscPosOptions = { columns: 48, codeTable: 19, cut: true };
const encode = (rows: PrintRow[], overrides: Partial<EscPosOptions> = {}) => Array.from(encodeEscPos(rows, { ...options, ...overrides }));
const text = (value: string, emphasis: PrintEmphasis = 'normal'): PrintRow => ({ kind: 'text', text: value, emphasis });
const barcode = (value: string, caption = ''): PrintRow => ({ kind: 'barcode', value, caption });
/** The job's bytes between the header and the final feed. */
const body = (rows: PrintRow[], overrides: Partial<EscPosOptions> = {}) => encode(rows, overrides).slice(10, -8);

describe('ESC/POS job frame', () => {
  it.each([
    ['with a cut', { cut: true }, [...header(19), ...FEED, ...CUT]],
    ['without a cut', { cut: false }, [...header(19), ...FEED]],
    ['on code table 0', { codeTable: 0 }, [...header(0), ...FEED, ...CUT]],
    ['on a table number no printer has', { codeTable: 300 }, [...header(19), ...FEED, ...CUT]],
  ])('an empty list %s', (_, overrides, expected) => {
    expect(encode([], overrides)).toEqual(expected);
  });

  it('has 18 bytes with the cut and 14 without', () => {
    expect(encode([], { cut: true })).toHaveLength(18);
    expect(encode([], { cut: false })).toHaveLength(14);
  });

  it('gives a blank row one line and a logo seven', () => {
    expect(body([{ kind: 'blank' }, { kind: 'logo' }, { kind: 'blank' }])).toEqual(Array(9).fill(10));
  });
});

describe('style switching', () => {
  it.each<[string, PrintRow[], number[]]>([
    ['a run of bold rows carries one switch', [text('A', 'bold'), text('B', 'bold'), text('C')], [...BOLD_ON, ...line('A'), ...line('B'), ...BOLD_OFF, ...line('C')]],
    ['double after bold adds only the size', [text('A', 'bold'), text('B', 'double')], [...BOLD_ON, ...line('A'), ...DOUBLE_ON, ...line('B'), ...BOLD_OFF, ...DOUBLE_OFF]],
    ['bold after double drops only the size', [text('A', 'double'), text('B', 'bold'), text('C')], [...BOLD_ON, ...DOUBLE_ON, ...line('A'), ...DOUBLE_OFF, ...line('B'), ...BOLD_OFF, ...line('C')]],
    ['the job ends with the styles off', [text('A', 'double')], [...BOLD_ON, ...DOUBLE_ON, ...line('A'), ...BOLD_OFF, ...DOUBLE_OFF]],
    ['plain rows send no style at all', [text('A'), text('B')], [...line('A'), ...line('B')]],
    ['an unknown emphasis is bold at single size', [text('A', 'loud' as PrintEmphasis)], [...BOLD_ON, ...line('A'), ...BOLD_OFF]],
    [
      'a barcode turns the styles off even when its value is refused',
      [text('A', 'double'), barcode('é', 'X'), text('B', 'bold')],
      [...BOLD_ON, ...DOUBLE_ON, ...line('A'), ...BOLD_OFF, ...DOUBLE_OFF, ...line(`${' '.repeat(23)}X`), ...BOLD_ON, ...line('B'), ...BOLD_OFF],
    ],
  ])('%s', (_, rows, expected) => {
    expect(body(rows)).toEqual(expected);
  });

  it('sends a text row without its trailing white space, leading spaces kept', () => {
    expect(body([text('  Total \u00A0\u202F\t ')])).toEqual(line('  Total'));
  });
});

describe('barcode rows', () => {
  const block = (width: number, data: number[]) => [27, 97, 1, 29, 104, 60, 29, 119, width, 29, 72, 0, 29, 102, 0, 29, 107, 73, data.length, ...data, 27, 97, 0];

  it('draws code set B, centred, then the centred caption as text', () => {
    expect(body([barcode('AB-12', 'AB-12')], { columns: 32 })).toEqual([...block(2, [123, 66, ...ascii('AB-12')]), ...line(`${' '.repeat(13)}AB-12`)]);
  });

  it('doubles a "{" in the value so the printer does not read it as a command', () => {
    expect(body([barcode('A{B{', '')])).toEqual([...block(2, [123, 66, 65, 123, 123, 66, 123, 123]), 10]);
  });

  const moduleWidthOf = (value: string, columns: number) => {
    const bytes = body([barcode(value)], { columns });
    const at = bytes.findIndex((byte, index) => byte === 29 && bytes[index + 1] === 119);
    return bytes[at + 2];
  };
  it.each([
    ['TEST-0123456789', 48, 2],
    ['TEST-0123456789', 42, 2],
    ['TEST-0123456789', 32, 1],
    ['x'.repeat(23), 48, 2],
    ['x'.repeat(24), 48, 1],
    ['x'.repeat(19), 42, 2],
    ['x'.repeat(20), 42, 1],
    ['x'.repeat(14), 32, 2],
    ['x'.repeat(15), 32, 1],
    ['{'.repeat(23), 48, 2], // the doubled braces are one symbol each
  ])('%s on %i columns has module width %i', (value, columns, width) => {
    expect(moduleWidthOf(value, columns)).toBe(width);
  });

  it.each([
    ['41 characters', 'x'.repeat(41)],
    ['an accented letter', 'CAFÉ'],
    ['a control character', 'A\tB'],
    ['an empty value', ''],
  ])('prints only the caption for %s', (_, value) => {
    expect(body([barcode(value, 'Ticket')], { columns: 10 })).toEqual(line('  Ticket'));
  });

  it('draws a value of exactly 40 characters', () => {
    expect(body([barcode('x'.repeat(40))]).slice(0, 3)).toEqual([27, 97, 1]);
  });

  it('cuts a caption wider than the paper, its ellipsis printed as a full stop', () => {
    expect(body([barcode('', 'abcdefghijkl')], { columns: 8 })).toEqual(line('abcdefg.'));
  });
});

describe('character rule', () => {
  it.each([
    ['printable ASCII as itself', 'Az~ 0', ascii('Az~ 0')],
    ['Œ as two letters', 'Œuvre', ascii('OEuvre')],
    ['an em dash and a minus sign as "-"', '—\u2212', ascii('--')],
    ['curly quotes as straight ones', '‘’“”', ascii(`''""`)],
    ['an ellipsis as one full stop', '…', ascii('.')],
    ['the euro sign from the code page', '€', [0xd5]],
    ['accented letters from the code page', 'éàçêôÿ£ß', [0x82, 0x85, 0x87, 0x88, 0x93, 0x98, 0x9c, 0xe1]],
    ['a no-break space as a space, never 0xFF', 'a\u00A0b\u202Fc\u2009d', ascii('a b c d')],
    ['a dotless i as "i", never the euro byte', 'ı', ascii('i')],
    ['Polish and Croatian strokes as bare letters', 'łŁđĐ', ascii('lLdD')],
    ['a letter the code page lacks as its bare letter', 'āŝ', ascii('as')],
    ['a combining accent after its letter as "?"', 'e\u0301', [...ascii('e'), 63]],
    ['a tab and DEL as "?"', '\t\u007f', [63, 63]],
    ['a character beyond the Basic Multilingual Plane as one "?"', '🚲', [63]],
    ['a lone surrogate as "?"', '\uD83D', [63]],
  ])('%s', (_, input, expected) => {
    expect(encodePrintText(input)).toEqual(expected);
  });

  it('keeps every byte in range for any text', () => {
    const everything = Array.from({ length: 0x3000 }, (_, point) => String.fromCodePoint(point)).join('');
    const bytes = encodePrintText(everything);
    expect(bytes.every((byte) => Number.isInteger(byte) && byte >= 0 && byte <= 255)).toBe(true);
  });
});
