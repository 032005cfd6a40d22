/** The longest review address a shop may set, in code points. */
export const REVIEW_URL_MAX_CODE_POINTS = 500;

// The WHATWG address parser, which Node and every browser hold; the core's own library set names no host.
declare const URL: new (text: string) => unknown;

// "https://" then a host character: an empty host, a path or a query right after the scheme is no address.
const REVIEW_URL_START = /^https:\/\/[^\s/?#]/;

/** Whether a (trimmed) text is a review address the customer display may show: https only, no white space, parseable. */
export function isValidReviewUrl(text: string): boolean {
  if (!REVIEW_URL_START.test(text) || /\s/.test(text) || [...text].length > REVIEW_URL_MAX_CODE_POINTS) return false;
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}
