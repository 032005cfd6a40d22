/** The longest address a mail system carries. */
export const MAX_EMAIL_LENGTH = 254;

// One "@"; a local part without spaces; a domain of dot-separated labels of letters, digits and
// inner hyphens, ending in a label of at least two letters.
const COMPLETE_EMAIL = /^[^\s@]+@(?:[\p{L}\d](?:[\p{L}\d-]*[\p{L}\d])?\.)+\p{L}{2,}$/u;

/** Whether `text`, already trimmed, is a whole e-mail address a message can be sent to. */
export function isCompleteEmail(text: string): boolean {
  if (text.length === 0 || text.length > MAX_EMAIL_LENGTH) return false;
  const local = text.slice(0, text.indexOf('@'));
  if (local.startsWith('.') || local.endsWith('.') || local.includes('..')) return false;
  return COMPLETE_EMAIL.test(text);
}
