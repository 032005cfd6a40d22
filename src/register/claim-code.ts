/** Digits and upper-case letters without I, L, O and U, which read like others. */
export const CLAIM_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export const CLAIM_LENGTH = 8;
/** Two groups of four and the hyphen. */
export const CLAIM_FIELD_LENGTH = 9;

/** Folds typed text into code characters: I and L read as 1, O as 0, U as V; the rest is dropped. */
export function normaliseClaimCode(typed: string): string {
  const folded = typed
    .toUpperCase()
    .replace(/[IL]/g, '1')
    .replace(/O/g, '0')
    .replace(/U/g, 'V');
  return [...folded]
    .filter((character) => CLAIM_ALPHABET.includes(character))
    .join('')
    .slice(0, CLAIM_LENGTH);
}

/** The code as the field shows it: `XXXX-XXXX` once past the fourth character. */
export function formatClaimCode(code: string): string {
  return code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
}

export const isClaimCodeComplete = (code: string) => code.length === CLAIM_LENGTH;
