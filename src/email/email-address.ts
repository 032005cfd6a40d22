import { isEmailAddress } from '@tarvo/caisse-core';

/** The host's customer address, trimmed, when it is usable; else null. */
export function knownAddressOf(raw: string | null | undefined): string | null {
  const trimmed = raw?.trim() ?? '';
  return trimmed !== '' && isEmailAddress(trimmed) ? trimmed : null;
}

export const sameAddress = (a: string | null | undefined, b: string | null | undefined) => (a ?? '').trim().toLowerCase() === (b ?? '').trim().toLowerCase();
