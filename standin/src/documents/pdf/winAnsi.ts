// Text for the PDF standard fonts: their WinAnsi encoding is Latin-1 plus, in 0x80-0x9F, the
// typographic signs of Windows-1252 (€, Œ, quotes, dashes), which covers French and its neighbours.
// Letters it lacks (Polish ą, ł, ż…) print as their bare letter, as on the receipt printer.

import { bareLetter } from '@tarvo/caisse-core';

const UPPER_SIGNS: Readonly<Record<number, number>> = {
  0x20ac: 0x80, 0x201a: 0x82, 0x0192: 0x83, 0x201e: 0x84, 0x2026: 0x85, 0x2020: 0x86, 0x2021: 0x87,
  0x02c6: 0x88, 0x2030: 0x89, 0x0160: 0x8a, 0x2039: 0x8b, 0x0152: 0x8c, 0x017d: 0x8e,
  0x2018: 0x91, 0x2019: 0x92, 0x201c: 0x93, 0x201d: 0x94, 0x2022: 0x95, 0x2013: 0x96, 0x2014: 0x97,
  0x02dc: 0x98, 0x2122: 0x99, 0x0161: 0x9a, 0x203a: 0x9b, 0x0153: 0x9c, 0x017e: 0x9e, 0x0178: 0x9f,
};

// Spaces formatted amounts and dates carry; the fonts draw them as the no-break space.
const SPACES = new Set([0x2007, 0x2009, 0x202f]);

const QUESTION_MARK = 0x3f;

function encodeCharacter(character: string, bytes: number[]): void {
  const code = character.codePointAt(0)!;
  if (code === 0x09) bytes.push(0x20);
  else if ((code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff)) bytes.push(code);
  else if (SPACES.has(code)) bytes.push(0xa0);
  else if (UPPER_SIGNS[code] !== undefined) bytes.push(UPPER_SIGNS[code]);
  else {
    const bare = bareLetter(character);
    if (bare === undefined) bytes.push(QUESTION_MARK);
    else for (const letter of bare) encodeCharacter(letter, bytes);
  }
}

/**
 * One byte per character, composed first so that e + U+0301 is é; a letter the fonts lack as its
 * bare letter; any other sign they cannot draw becomes "?".
 */
export function encodeWinAnsi(text: string): number[] {
  const bytes: number[] = [];
  for (const character of text.normalize('NFC')) encodeCharacter(character, bytes);
  return bytes;
}

/** A PDF literal string of the encoded text: parentheses and backslashes escaped, the upper half in octal. */
export function pdfString(text: string): string {
  let out = '(';
  for (const byte of encodeWinAnsi(text)) {
    if (byte === 0x28 || byte === 0x29 || byte === 0x5c) out += `\\${String.fromCharCode(byte)}`;
    else if (byte < 0x80) out += String.fromCharCode(byte);
    else out += `\\${byte.toString(8)}`;
  }
  return `${out})`;
}
