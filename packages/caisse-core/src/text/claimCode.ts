/**
 * Codes a person types from another screen (register claim, invitation and reset codes): digits
 * and capitals without I, L, O and U, which read like others.
 */
export const CLAIM_CODE_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export const CLAIM_CODE_LENGTH = 8;

/** Folds typed text into code characters: I and L read as 1, O as 0, U as V; the rest is dropped. */
export function foldClaimCode(typed: string): string {
  return [...typed.toUpperCase().replace(/[IL]/g, '1').replace(/O/g, '0').replace(/U/g, 'V')]
    .filter((character) => CLAIM_CODE_ALPHABET.includes(character))
    .join('');
}
