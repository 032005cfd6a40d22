// Texts the shop writes into customer e-mails carry no link and no address: a message that looks
// like it points somewhere else is how phishing looks, and mail providers mark it as such.

const WEB_ADDRESS = /https?:\/\/|www\./i;
// Something, "@", something, a dot and at least two letters: "a@b.fr" but neither "a@b" nor "@home".
const EMAIL_ADDRESS_SHAPE = /[^\s@]+@[^\s@]+\.\p{L}{2,}/iu;

// A bare domain ("cycles-demo.fr") is a link too: mail programs make it one. Its ending must be a
// common top-level domain, so that a word glued to the next sentence ("fin.Merci") is not one.
const TOP_LEVEL = [
  'com', 'net', 'org', 'info', 'biz', 'io', 'co', 'app', 'shop', 'store', 'online', 'site', 'eu',
  'fr', 'be', 'ch', 'lu', 'mc', 'de', 'at', 'es', 'it', 'nl', 'pl', 'pt', 'uk', 'ie', 'dk', 'se', 'no', 'fi', 'cz', 'ca', 'us',
];
const LABEL = '[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?';
// The name before the ending holds a letter and two signs at least: "2.de" or "b.fr" read as text.
const NAME = '(?=[\\p{L}\\p{N}-]*\\p{L})[\\p{L}\\p{N}][\\p{L}\\p{N}-]*[\\p{L}\\p{N}]';
const BARE_DOMAIN = new RegExp(`(?:^|[^\\p{L}\\p{N}@.-])(?:${LABEL}\\.)*${NAME}\\.(?:${TOP_LEVEL.join('|')})(?![\\p{L}\\p{N}-])`, 'iu');

/** Whether a text holds a web link, a bare domain or an e-mail address, and so may not go into a customer e-mail. */
export function containsLink(text: string): boolean {
  return WEB_ADDRESS.test(text) || EMAIL_ADDRESS_SHAPE.test(text) || BARE_DOMAIN.test(text);
}
