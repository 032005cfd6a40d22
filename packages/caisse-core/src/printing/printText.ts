// Text helpers for fixed-width paper. Every length counts code points, so a character outside
// the Basic Multilingual Plane takes one column, as it takes one cell on the printer.

const codePoints = (text: string): string[] => Array.from(text);

export const printLength = (text: string): number => codePoints(text).length;

/** At most `width` code points; a cut text ends in "…" when there is room for it. */
export function truncate(text: string, width: number): string {
  const points = codePoints(text);
  if (points.length <= width) return text;
  if (width < 2) return points.slice(0, Math.max(0, width)).join('');
  return `${points.slice(0, width - 1).join('')}…`;
}

export const pad = (text: string, width: number): string => {
  const cut = truncate(text, width);
  return cut + ' '.repeat(Math.max(0, width - printLength(cut)));
};

export const alignRight = (text: string, width: number): string => ' '.repeat(Math.max(0, width - printLength(text))) + text;

/** Spaces in front only: trailing spaces would be stripped by the printer's encoder anyway. */
export const centre = (text: string, width: number): string => {
  const cut = truncate(text, width);
  return ' '.repeat(Math.max(0, Math.floor((width - printLength(cut)) / 2))) + cut;
};

/** Left and right texts on one line of `width`; only the right one when the line has no room left. */
export function pair(left: string, right: string, width: number): string {
  const room = width - printLength(right) - 2;
  return room <= 0 ? right : `${pad(left, room)}  ${right}`;
}

export const repeat = (character: string, width: number): string => character.repeat(Math.max(0, width));

/**
 * Word wrap on single spaces; a word longer than the line is cut into pieces. A width below 1
 * wraps to 1, so a column squeezed to nothing still makes progress.
 */
export function wrap(text: string, width: number): string[] {
  const lineWidth = Math.max(1, Math.floor(width));
  const lines: string[] = [];
  let current: string[] = [];
  for (const word of text.split(' ')) {
    const joined = current.length === 0 ? codePoints(word) : [...current, ' ', ...codePoints(word)];
    if (joined.length <= lineWidth) {
      current = joined;
      continue;
    }
    if (current.length > 0) lines.push(current.join(''));
    current = codePoints(word);
    while (current.length > lineWidth) {
      lines.push(current.slice(0, lineWidth).join(''));
      current = current.slice(lineWidth);
    }
  }
  lines.push(current.join(''));
  return lines;
}

export const widest = (texts: readonly string[], minimum: number): number => texts.reduce((most, text) => Math.max(most, printLength(text)), minimum);

/** Labels, names and amounts before they go into a row: the printer has no narrow no-break space nor arrow. */
export const normaliseForPrint = (text: string): string => text.replaceAll('\u202F', '\u00A0').replaceAll('→', '-');

/** Formatted dates and times print their spacing as plain spaces. */
export const normaliseDateForPrint = (text: string): string => text.replace(/[\u00A0\u202F]/g, ' ');
