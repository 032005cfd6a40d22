// The bytes of an accounting file's text: UTF-8, or Windows-1252 for software that reads nothing
// else, where a character the code page lacks is written by its bare letter ("ő" as "o"), else "?".

import { bareLetter } from '../printing/bareLetter.ts';

export function encodeUtf8(text: string): Uint8Array {
  const bytes: number[] = [];
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code < 0x80) bytes.push(code);
    else if (code < 0x800) bytes.push(0xc0 | (code >> 6), 0x80 | (code & 0x3f));
    else if (code < 0x10000) bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
    else bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 0x3f), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
  }
  return Uint8Array.from(bytes);
}

// The code page's 0x80–0x9F row; every other byte from 0x00 to 0xFF is the code point of the same value.
const HIGH_ROW = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ';
const BYTE_OF = new Map<string, number>([...HIGH_ROW].map((char, index) => [char, 0x80 + index]));
const UNWRITABLE = 0x3f; // "?"

function byteOf(char: string): number | null {
  const fromRow = BYTE_OF.get(char);
  if (fromRow !== undefined) return fromRow;
  const code = char.codePointAt(0)!;
  return code < 0x80 || (code >= 0xa0 && code <= 0xff) ? code : null;
}

function cp1252BytesOf(char: string): number[] {
  const own = byteOf(char);
  if (own !== null) return [own];
  const bare = [...(bareLetter(char) ?? '')].map(byteOf);
  return bare.length > 0 && bare.every((byte) => byte !== null) ? (bare as number[]) : [UNWRITABLE];
}

export const encodeCp1252 = (text: string): Uint8Array => Uint8Array.from([...text].flatMap(cp1252BytesOf));
