/** The longest address a mail system carries. */
const MAX_EMAIL_LENGTH = 254;

const LETTER_ROWS: Record<string, readonly [string, string, string]> = {
  fr: ['azertyuiop', 'qsdfghjklm', 'wxcvbn'],
  de: ['qwertzuiop', 'asdfghjkl', 'yxcvbnm'],
};
const QWERTY: readonly [string, string, string] = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'];

const ACCENTS: Record<string, string> = {
  fr: 'éèêàçâôïëîûœ',
  en: 'éèêàçâôïëîûœ',
  de: 'äöüß',
  es: 'áéíóúñü',
  it: 'àèéìòù',
  nl: 'éëïóü',
  pl: 'ąćęłńóśźż',
  pt: 'áâãàçéêíóôõú',
};

const lettersOf = (language: string) => (LETTER_ROWS[language] ?? QWERTY).map((row) => [...row]);

/** Adds `extra` to the second row when it has room (fewer than 10 keys), else to the third. */
function placeExtra(rows: string[][], extra: string): void {
  (rows[1]!.length < 10 ? rows[1]! : rows[2]!).push(extra);
}

/** The accent row and the three letter rows of the names keyboard. */
export function nameKeyboard(language: string): { accents: string[]; rows: string[][] } {
  const rows = lettersOf(language);
  placeExtra(rows, "'");
  rows[2]!.push('-');
  return { accents: [...(ACCENTS[language] ?? ACCENTS.fr!)], rows };
}

/** The digits and the three letter rows of the e-mail keyboard, "@" where there is room. */
export function emailKeyboard(language: string): string[][] {
  const rows = lettersOf(language);
  placeExtra(rows, '@');
  return [[...'1234567890'], ...rows, ['.', '-', '_']];
}

const EMAIL_DOMAINS: Record<string, readonly string[]> = {
  FR: ['gmail.com', 'orange.fr', 'hotmail.fr', 'free.fr', 'sfr.fr', 'laposte.net'],
  BE: ['gmail.com', 'hotmail.com', 'outlook.be', 'skynet.be', 'telenet.be', 'proximus.be'],
  CH: ['gmail.com', 'bluewin.ch', 'hotmail.com', 'gmx.ch', 'outlook.com', 'icloud.com'],
  LU: ['gmail.com', 'pt.lu', 'hotmail.com', 'outlook.com', 'yahoo.fr', 'icloud.com'],
  DE: ['gmail.com', 'web.de', 'gmx.de', 't-online.de', 'outlook.de', 'yahoo.de'],
  ES: ['gmail.com', 'hotmail.es', 'outlook.es', 'yahoo.es', 'icloud.com', 'telefonica.net'],
  IT: ['gmail.com', 'libero.it', 'hotmail.it', 'yahoo.it', 'outlook.it', 'virgilio.it'],
  NL: ['gmail.com', 'hotmail.nl', 'outlook.com', 'ziggo.nl', 'kpnmail.nl', 'live.nl'],
  PL: ['gmail.com', 'wp.pl', 'onet.pl', 'o2.pl', 'interia.pl', 'op.pl'],
  PT: ['gmail.com', 'hotmail.com', 'sapo.pt', 'outlook.pt', 'iol.pt', 'icloud.com'],
  GB: ['gmail.com', 'hotmail.co.uk', 'outlook.com', 'yahoo.co.uk', 'icloud.com', 'btinternet.com'],
};
const DEFAULT_DOMAINS = ['gmail.com', 'outlook.com', 'hotmail.com', 'yahoo.com', 'icloud.com', 'live.com'];

/** Six common consumer e-mail domains of the shop's country. */
export const emailDomains = (country: string | null): readonly string[] => (country && EMAIL_DOMAINS[country]) || DEFAULT_DOMAINS;

export const MAX_NAME_LENGTH = 60;
const WORD_BREAK = /[\s'’-]/;

const upper = (letter: string, language: string) => (letter === 'ß' ? letter : letter.toLocaleUpperCase(language));

/** Whether the next letter starts a word: at the start, or after a space, apostrophe or hyphen. */
const atWordStart = (text: string) => text.length === 0 || WORD_BREAK.test(text.at(-1)!);

/**
 * A key typed into a name. Letters are capitals at the start of a word and small elsewhere; shift
 * swaps that for the next letter. No leading or double space; at most 60 characters.
 */
export function typeNameKey(text: string, key: string, shift: boolean, language: string): string {
  if (text.length + key.length > MAX_NAME_LENGTH) return text;
  if (key === ' ') return text.length === 0 || text.endsWith(' ') ? text : text + key;
  if (!/^\p{L}$/u.test(key)) return text + key;
  const lower = key.toLocaleLowerCase(language);
  return text + (atWordStart(text) !== shift ? upper(lower, language) : lower);
}

/** A name as sent: trimmed, each word's first letter a capital (after a space, hyphen or apostrophe). */
export function capitaliseName(name: string, language: string): string {
  let out = '';
  for (const char of name.trim()) out += atWordStart(out) ? upper(char, language) : char;
  return out;
}

const EMAIL_CHAR = /^[a-z0-9@._+-]$/;

/** A key typed into an e-mail address: lower case, one "@", at most 254 characters. */
export function typeEmailKey(text: string, key: string): string {
  const char = key.toLowerCase();
  if (!EMAIL_CHAR.test(char) || text.length >= MAX_EMAIL_LENGTH) return text;
  if (char === '@' && text.includes('@')) return text;
  return text + char;
}

/** A domain key replaces everything after "@"; nothing happens while nothing is typed before it. */
export function applyEmailDomain(text: string, domain: string): string {
  const local = text.includes('@') ? text.slice(0, text.indexOf('@')) : text;
  if (local.length === 0) return text;
  return `${local}@${domain}`.slice(0, MAX_EMAIL_LENGTH);
}

/** Which physical keys a field takes, and as what. */
export function physicalNameKey(event: { key: string; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): string | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  return /^[\p{L}' -]$/u.test(event.key) ? event.key : null;
}
