/**
 * The folding every import and the classification picker compare texts by: lower case, accents
 * removed, every run of characters other than a to z and 0 to 9 made one space, trimmed.
 */
export function foldHeader(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
}

/** The words of a folded text. */
export const foldedWords = (text: string): string[] => {
  const folded = foldHeader(text);
  return folded === '' ? [] : folded.split(' ');
};
