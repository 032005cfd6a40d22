// Letters a printer's character set lacks print as their bare letter, as a reader would write them
// on a keyboard without accents: "ą" as "a", "ł" as "l".

const COMBINING_MARKS = /\p{M}/gu;

/** Letters whose stroke or missing dot is part of the letter itself, so they do not decompose. */
const WITHOUT_DECOMPOSITION = new Map<string, string>([
  ['ł', 'l'],
  ['Ł', 'L'],
  ['đ', 'd'],
  ['Đ', 'D'],
  ['ı', 'i'],
]);

/** The bare letter of an accented or stroked letter, or undefined for anything else. */
export function bareLetter(character: string): string | undefined {
  const listed = WITHOUT_DECOMPOSITION.get(character);
  if (listed !== undefined) return listed;
  const bare = character.normalize('NFD').replace(COMBINING_MARKS, '');
  return bare !== '' && bare !== character ? bare : undefined;
}
