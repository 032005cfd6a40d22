import { z } from 'zod';

const address = z.email();

/** A well-formed e-mail address, blanks around it aside. */
export function isValidEmailAddress(text: string): boolean {
  return address.safeParse(text.trim()).success;
}

/** The host's customer address, trimmed, when it is usable; else null. */
export function knownAddressOf(raw: string | null | undefined): string | null {
  const trimmed = raw?.trim() ?? '';
  return trimmed !== '' && isValidEmailAddress(trimmed) ? trimmed : null;
}

export const sameAddress = (a: string | null | undefined, b: string | null | undefined) => (a ?? '').trim().toLowerCase() === (b ?? '').trim().toLowerCase();
