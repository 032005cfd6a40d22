import { CLAIM_CODE_LENGTH, foldClaimCode } from '@tarvo/caisse-core';

export const CLAIM_LENGTH = CLAIM_CODE_LENGTH;
/** Two groups of four and the hyphen. */
export const CLAIM_FIELD_LENGTH = 9;

/** The code characters of typed text, at most a whole code. */
export const normaliseClaimCode = (typed: string): string => foldClaimCode(typed).slice(0, CLAIM_LENGTH);

/** The code as the field shows it: `XXXX-XXXX` once past the fourth character. */
export function formatClaimCode(code: string): string {
  return code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
}

export const isClaimCodeComplete = (code: string) => code.length === CLAIM_LENGTH;
