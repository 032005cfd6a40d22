// Turns print rows into one ESC/POS job for a thermal receipt printer. Rows arrive laid out for
// the paper: the encoder only maps characters to bytes, switches styles, draws barcodes, feeds
// and cuts. It never fails: whatever it cannot print becomes "?" or is left out.

import { bareLetter } from './bareLetter.ts';
import { codePage858Byte } from './codePage858.ts';
import { ESC, GS, LF, jobEnd, jobHeader } from './escPosCommands.ts';
import { emphasisStyle, type PrintRow } from './printRow.ts';
import { centre } from './printText.ts';

export interface EscPosOptions {
  /** Characters per line (32, 42 or 48): chooses the barcode module width and centres captions. */
  columns: number;
  /** The printer's code-table number for code page 858, sent at the start of every job. */
  codeTable: number;
  cut: boolean;
}

const UNPRINTABLE = 0x3f; // "?"
const DEFAULT_CODE_TABLE = 19;
const LOGO_LINES = 7;
const DOTS_PER_CHARACTER = 12;
const BARCODE_HEIGHT_DOTS = 60;
const LONGEST_BARCODE = 40;
const BARCODE_VALUE = /^[\x20-\x7e]+$/;
const TRAILING_WHITE_SPACE = /\p{White_Space}+$/u;

/** Characters outside the code page, spelt with characters inside it. */
const SPELT_AS = new Map<string, string>([
  ['\u00A0', ' '], // sent as a space, not as the code page's 0xFF
  ['\u202F', ' '],
  ['\u2009', ' '],
  ['\u2026', '.'],
  ['\u2018', "'"],
  ['\u2019', "'"],
  ['\u201C', '"'],
  ['\u201D', '"'],
  ['\u2013', '-'],
  ['\u2014', '-'],
  ['\u2212', '-'],
  ['œ', 'oe'],
  ['Œ', 'OE'],
]);

function encodeCharacter(character: string, bytes: number[]): void {
  const point = character.codePointAt(0) ?? 0;
  if (point >= 0x20 && point <= 0x7e) {
    bytes.push(point);
    return;
  }
  const spelt = SPELT_AS.get(character);
  if (spelt !== undefined) return encodeInto(spelt, bytes);
  const byte = codePage858Byte(character);
  if (byte !== undefined) {
    bytes.push(byte);
    return;
  }
  // A letter the code page lacks prints as its bare letter ("ā" as "a"); the dotless i too, which
  // code page 850 holds where 858 holds the euro sign.
  const bare = bareLetter(character);
  if (bare !== undefined) return encodeInto(bare, bytes);
  bytes.push(UNPRINTABLE);
}

function encodeInto(text: string, bytes: number[]): void {
  for (const character of text) encodeCharacter(character, bytes);
}

/** The printer's bytes for a text, code point by code point. */
export function encodePrintText(text: string): number[] {
  const bytes: number[] = [];
  encodeInto(text, bytes);
  return bytes;
}

// Rows come from the service; a malformed field prints as nothing rather than stopping the job.
const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

const printableBarcode = (value: string): boolean => value.length <= LONGEST_BARCODE && BARCODE_VALUE.test(value);

/** Two dots per module while the symbol (start, data, check, stop) fits the paper, else one. */
function moduleWidth(length: number, columns: number): number {
  const symbolModules = 11 * (length + 2) + 13;
  return 2 * symbolModules <= columns * DOTS_PER_CHARACTER ? 2 : 1;
}

/** Code 128 in code set B, centred, without the printer's own digits (the caption prints instead). */
function barcodeBlock(value: string, columns: number): number[] {
  // In the data "{" introduces a code-set or function switch, so a literal one is sent doubled.
  const valueBytes = Array.from(value, (character) => character.charCodeAt(0)).flatMap((byte) => (byte === 0x7b ? [byte, byte] : [byte]));
  const data = [0x7b, 0x42, ...valueBytes]; // "{B": code set B
  return [
    ...[ESC, 0x61, 1],
    ...[GS, 0x68, BARCODE_HEIGHT_DOTS],
    ...[GS, 0x77, moduleWidth(value.length, columns)],
    ...[GS, 0x48, 0],
    ...[GS, 0x66, 0],
    ...[GS, 0x6b, 73, data.length],
    ...data,
    ...[ESC, 0x61, 0],
  ];
}

/** A table number the printer cannot take falls back to the usual one rather than wrapping around. */
const codeTableByte = (codeTable: number): number => (Number.isInteger(codeTable) && codeTable >= 0 && codeTable <= 255 ? codeTable : DEFAULT_CODE_TABLE);

export function encodeEscPos(rows: readonly PrintRow[], options: EscPosOptions): Uint8Array {
  const bytes = jobHeader(codeTableByte(options.codeTable));
  let bold = false;
  let double = false;
  // Styles are sent only on change, so a run of bold rows carries one ESC E 1.
  const switchStyle = (nextBold: boolean, nextDouble: boolean) => {
    if (nextBold !== bold) bytes.push(ESC, 0x45, nextBold ? 1 : 0);
    if (nextDouble !== double) bytes.push(GS, 0x21, nextDouble ? 0x11 : 0);
    bold = nextBold;
    double = nextDouble;
  };
  const line = (text: string) => {
    encodeInto(text.replace(TRAILING_WHITE_SPACE, ''), bytes);
    bytes.push(LF);
  };

  for (const row of rows) {
    switch (row.kind) {
      case 'blank':
        bytes.push(LF);
        break;
      case 'logo':
        for (let i = 0; i < LOGO_LINES; i += 1) bytes.push(LF);
        break;
      case 'barcode': {
        switchStyle(false, false);
        const value = textOf(row.value);
        if (printableBarcode(value)) bytes.push(...barcodeBlock(value, options.columns));
        line(centre(textOf(row.caption), options.columns));
        break;
      }
      default: {
        const style = emphasisStyle(row.emphasis);
        switchStyle(style.bold, style.scale === 2);
        line(textOf(row.text));
      }
    }
  }
  switchStyle(false, false);
  bytes.push(...jobEnd(options.cut));
  return Uint8Array.from(bytes);
}
