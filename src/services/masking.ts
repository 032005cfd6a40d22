import { maskedStoredValueCode, STORED_VALUE_ALPHABET } from '@tarvo/caisse-core';

// A credit-note or gift-card code, grouped or not, typed loosely or percent-encoded in a path.
const STORED_VALUE_CHARACTER = `[${STORED_VALUE_ALPHABET}]`;
const STORED_VALUE_CODE = new RegExp(
  `(?<![A-Za-z0-9])(AV|CC)-((?:${STORED_VALUE_CHARACTER}(?:-|\\s|%20)?){11}${STORED_VALUE_CHARACTER})(?![A-Za-z0-9])`,
  'gi',
);

/**
 * Gift-card and credit-note codes are bearer credentials: only their kind and last four characters
 * are ever logged, as the screens show them masked.
 */
function maskStoredValueCodes(text: string): string {
  return text.replace(STORED_VALUE_CODE, (_, prefix: string, body: string) =>
    maskedStoredValueCode(prefix.toUpperCase() === 'CC' ? 'gift_card' : 'credit_note', body.replace(/-|\s|%20/g, '').slice(-4).toUpperCase()),
  );
}

/** Masking of personal data and credentials in logged text, in this order. */
const patterns: readonly [RegExp, string][] = [
  [/[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/g, '[email]'],
  [/(?:Bearer )?\bey[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+/g, '[token]'],
  [/\b[A-Z]{2}\d{2}[A-Z0-9]{10,30}\b/g, '[iban]'],
  [/(?<![\d+])\+?\d(?:[ .-]?\d){8,14}(?!\d)/g, '[phone]'],
];

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/**
 * Masks stored-value codes, e-mail addresses, tokens, IBANs and phone numbers, and first the
 * till's own credentials given in `secrets` (register token, resident secret, handover token), which follow no pattern.
 */
export function maskText(text: string, secrets: readonly string[] = []): string {
  let masked = text;
  for (const secret of secrets) {
    if (secret.length >= 8) masked = masked.replace(new RegExp(escapeForPattern(secret), 'g'), '[token]');
  }
  masked = maskStoredValueCodes(masked);
  for (const [pattern, replacement] of patterns) masked = masked.replace(pattern, replacement);
  return masked;
}

/** Cuts to `limit` characters, the last being "…". */
export function cutText(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit - 1)}…` : text;
}

/**
 * The path of a URL with query values replaced by `•` (keys are kept, values never logged) and
 * stored-value codes masked.
 */
export function maskedRequestPath(url: string): string {
  try {
    const parsed = new URL(url, 'http://masked.invalid');
    const keys = [...parsed.searchParams.keys()];
    const path = maskStoredValueCodes(parsed.pathname);
    return keys.length ? `${path}?${keys.map((key) => `${key}=•`).join('&')}` : path;
  } catch {
    return maskStoredValueCodes(url.split('?')[0]!);
  }
}
