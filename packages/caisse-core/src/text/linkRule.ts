// An address shape: something without blanks or "@", an "@", then a host ending in a dot and two letters.
const EMAIL_SHAPE = /[^\s@]+@[^\s@]+\.\p{L}{2,}/iu;
const WEB_ADDRESS = /https?:\/\/|www\./i;

/** True when a text meant for customers holds a web link or an e-mail address, which the shop may not slip into its mails. */
export function containsLink(text: string): boolean {
  return WEB_ADDRESS.test(text) || EMAIL_SHAPE.test(text);
}
