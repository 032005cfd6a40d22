import { z } from 'zod';

/** The longest review address a shop may set, in code points. */
export const REVIEW_URL_MAX_CODE_POINTS = 500;

/** The longest text of each of the shop's display texts, in code points. */
export const CUSTOMER_DISPLAY_TEXT_LIMITS = {
  welcome_line_1: 60,
  welcome_line_2: 60,
  thanks_message: 40,
  review_caption: 60,
} as const;

// The WHATWG address parser, which Node and every browser hold; the core's own library set names no host.
declare const URL: new (text: string) => unknown;

// "https://" then a host character: an empty host, a path or a query right after the scheme is no address.
const REVIEW_URL_START = /^https:\/\/[^\s/?#]/;

const codePoints = (text: string) => [...text].length;

/** Whether a (trimmed) text is a review address the customer display may show: https only, no white space, parseable. */
export function isValidReviewUrl(text: string): boolean {
  if (!REVIEW_URL_START.test(text) || /\s/.test(text) || codePoints(text) > REVIEW_URL_MAX_CODE_POINTS) return false;
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

// A letter, then letters, digits, "+", "." or "-", then "://".
const HAS_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:\/\//;

/**
 * The review address as the shop most likely meant it: trimmed, and "https://" put in front of an
 * address typed without a scheme, after its leading slashes. An address with any scheme is left
 * for the rule to judge, so "http://" is refused rather than silently turned into another address.
 */
export function normaliseReviewUrl(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '' || HAS_SCHEME.test(trimmed)) return trimmed;
  return `https://${trimmed.replace(/^\/+/, '')}`;
}

// Codes below 32 and 127; a line break typed into a one-line text is one of them.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;

/** Whether a display text (before trimming) passes its rule: no control character, at most `max` code points once trimmed. */
export function isValidDisplayText(text: string, max: number): boolean {
  return !CONTROL_CHARACTER.test(text) && codePoints(text.trim()) <= max;
}

const emptyToNull = (text: string | null) => (text === null ? null : text.trim() || null);

const displayText = (code: string, max: number) =>
  z
    .string({ error: code })
    .nullable()
    .refine((text) => text === null || isValidDisplayText(text, max), { error: code })
    .transform(emptyToNull);

const offer = () => z.boolean({ error: 'CUSTOMER_DISPLAY_OFFER_INVALID' });

/**
 * Body of PUT /establishments/me/customer-display: the shop's texts trimmed (an empty one is
 * null), the review address and its caption given together, and the four offers.
 */
export const customerDisplayBodySchema = z
  .object(
    {
      welcome_line_1: displayText('CUSTOMER_DISPLAY_WELCOME_INVALID', CUSTOMER_DISPLAY_TEXT_LIMITS.welcome_line_1),
      welcome_line_2: displayText('CUSTOMER_DISPLAY_WELCOME_INVALID', CUSTOMER_DISPLAY_TEXT_LIMITS.welcome_line_2),
      thanks_message: displayText('CUSTOMER_DISPLAY_THANKS_INVALID', CUSTOMER_DISPLAY_TEXT_LIMITS.thanks_message),
      review_url: z
        .string({ error: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' })
        .nullable()
        .transform(emptyToNull)
        .refine((url) => url === null || isValidReviewUrl(url), { error: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' }),
      review_caption: displayText('CUSTOMER_DISPLAY_REVIEW_CAPTION_INVALID', CUSTOMER_DISPLAY_TEXT_LIMITS.review_caption),
      offer_self_entry: offer(),
      offer_language_menu: offer(),
      offer_receipt_email: offer(),
      offer_receipt_qr: offer(),
    },
    { error: 'CUSTOMER_DISPLAY_INVALID' },
  )
  .refine((record) => (record.review_url === null) === (record.review_caption === null), {
    error: 'CUSTOMER_DISPLAY_REVIEW_INCOMPLETE',
    path: ['review_url'],
  });

export type CustomerDisplayBody = z.infer<typeof customerDisplayBodySchema>;
