// The codes of credit notes and gift cards: how a typed code is read, shown and masked.

export type StoredValueKind = 'credit_note' | 'gift_card';

export const STORED_VALUE_ALPHABET = '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';
const BODY_LENGTH = 12;
const TRAINING_PREFIX = 'ENT-';
const PREFIX_OF: Readonly<Record<StoredValueKind, string>> = { credit_note: 'AV-', gift_card: 'CC-' };
const COMPLETE_LENGTH = PREFIX_OF.gift_card.length + BODY_LENGTH;
export const CODE_MASK_CHARACTER = '•';

/** A typed code as the service records it: no spaces, upper case, no hyphens after the prefix. */
export function normaliseStoredValueCode(code: string): string {
  const compact = code.replace(/\s+/g, '').toUpperCase();
  return compact.slice(0, 3) + compact.slice(3).replace(/-/g, '');
}

/** The kind a code's prefix names, or null when it has neither prefix. */
export function storedValueKindOf(code: string): StoredValueKind | null {
  const normalised = normaliseStoredValueCode(code);
  if (normalised.startsWith(PREFIX_OF.gift_card)) return 'gift_card';
  if (normalised.startsWith(PREFIX_OF.credit_note)) return 'credit_note';
  return null;
}

const BODY = new RegExp(`^[${STORED_VALUE_ALPHABET}]{${BODY_LENGTH}}$`);

/** Whether a typed code, once normalised, is exactly a credit-note or gift-card code. */
export function isStoredValueCode(code: string): boolean {
  const normalised = normaliseStoredValueCode(code);
  return storedValueKindOf(normalised) !== null && BODY.test(normalised.slice(3));
}

/** Whether a typed code is long enough to be worth looking up; a training "ENT-" does not count. */
export function isStoredValueCodeComplete(code: string): boolean {
  const compact = code.replace(/\s+/g, '').toUpperCase();
  const bare = compact.startsWith(TRAINING_PREFIX) ? compact.slice(TRAINING_PREFIX.length) : compact;
  return normaliseStoredValueCode(bare).length >= COMPLETE_LENGTH;
}

/** The prefix then the twelve characters in groups of four: CC-ABCD-EFGH-JKLM; other text as it is. */
export function groupStoredValueCode(code: string): string {
  const match = /^(AV-|CC-)([^-]{4})([^-]{4})([^-]{4})$/u.exec(code);
  return match ? `${match[1]}${match[2]}-${match[3]}-${match[4]}` : code;
}

/** A code with only its last four characters shown, in the grouped layout: CC-••••-••••-JKLM. */
export function maskedStoredValueCode(kind: StoredValueKind, last4: string): string {
  return groupStoredValueCode(`${PREFIX_OF[kind]}${CODE_MASK_CHARACTER.repeat(BODY_LENGTH - 4)}${last4.slice(-4)}`);
}

/** The last four characters the service keeps in the clear. */
export function storedValueCodeLast4(code: string): string {
  return normaliseStoredValueCode(code).slice(-4);
}
