// One barcode is printed in several lengths (UPC-A, EAN-13, GTIN-14); these forms let any of
// them find the article that holds another.

const CANONICAL_LENGTHS = /^(\d{8}|\d{12,14})$/;

/** The canonical form of an 8, 12, 13 or 14 digit code (12 digits gain a 0, 14 lose a leading 0); null otherwise. */
export function canonicalBarcode(code: string): string | null {
  const trimmed = code.trim();
  if (!CANONICAL_LENGTHS.test(trimmed)) return null;
  if (trimmed.length === 12) return `0${trimmed}`;
  if (trimmed.length === 14 && trimmed.startsWith('0')) return trimmed.slice(1);
  return trimmed;
}

/** The trimmed text, its canonical form and, for a canonical EAN-13 starting with 0, its UPC-A form. */
export function barcodeForms(code: string): string[] {
  const trimmed = code.trim();
  const forms = new Set([trimmed]);
  const canonical = canonicalBarcode(trimmed);
  if (canonical !== null) {
    forms.add(canonical);
    if (canonical.length === 13 && canonical.startsWith('0')) forms.add(canonical.slice(1));
  }
  return [...forms];
}

