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
 * Masks e-mail addresses, tokens, IBANs and phone numbers, and first the till's own credentials
 * given in `secrets` (register token, resident secret, handover token), which follow no pattern.
 */
export function maskText(text: string, secrets: readonly string[] = []): string {
  let masked = text;
  for (const secret of secrets) {
    if (secret.length >= 8) masked = masked.replace(new RegExp(escapeForPattern(secret), 'g'), '[token]');
  }
  for (const [pattern, replacement] of patterns) masked = masked.replace(pattern, replacement);
  return masked;
}

/** Cuts to `limit` characters, the last being "…". */
export function cutText(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit - 1)}…` : text;
}

/** The path of a URL with query values replaced by `•`: keys are kept, values never logged. */
export function maskedRequestPath(url: string): string {
  try {
    const parsed = new URL(url, 'http://masked.invalid');
    const keys = [...parsed.searchParams.keys()];
    return keys.length ? `${parsed.pathname}?${keys.map((key) => `${key}=•`).join('&')}` : parsed.pathname;
  } catch {
    return url.split('?')[0]!;
  }
}
