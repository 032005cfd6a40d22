import { containsLink, MESSAGE_VARIABLE_KEYS, messageToken, unknownTokens } from '@tarvo/caisse-core';
import { LANGUAGES, type Language } from '../../i18n/languages.ts';

export type DocumentTemplateKind = 'quote' | 'invoice' | 'receipt';
/** The document rows of the page, in their order. */
export const DOCUMENT_TEMPLATE_KINDS: readonly DocumentTemplateKind[] = ['quote', 'invoice', 'receipt'];
export const DOCUMENT_TEXT_LIMIT = 4000;
export const DOCUMENT_TEXT_ROWS = 8;

export type Paragraphs = Partial<Record<string, string>>;

export interface MessageTemplate {
  kind: string;
  enabled?: boolean;
  paragraphs?: Paragraphs;
  default_locale?: string;
  variables?: { token: string }[];
  /** What e-mails of this kind say while the shop wrote nothing, per language. */
  default_paragraphs?: Paragraphs;
}

export const isEnabled = (item: MessageTemplate) => item.enabled !== false;
export const defaultLocaleOf = (item: MessageTemplate) => item.default_locale ?? 'fr';

/** Keys sorted, texts trimmed, empty texts dropped: the form that is compared and saved. */
export function normalisedParagraphs(paragraphs: Paragraphs): Record<string, string> {
  return Object.fromEntries(
    Object.keys(paragraphs)
      .sort()
      .map((language) => [language, (paragraphs[language] ?? '').trim()] as const)
      .filter(([, text]) => text !== ''),
  );
}

export function sameParagraphs(a: Paragraphs, b: Paragraphs): boolean {
  return JSON.stringify(normalisedParagraphs(a)) === JSON.stringify(normalisedParagraphs(b));
}

/** Changes held for one row until the page is saved. */
export interface HeldText {
  paragraphs: Paragraphs;
  defaultLocale: string;
}

export function isDirty(stored: MessageTemplate, held: HeldText | null): boolean {
  if (!held) return false;
  return held.defaultLocale !== defaultLocaleOf(stored) || !sameParagraphs(held.paragraphs, stored.paragraphs ?? {});
}

/** The languages holding a text, in display order. */
export function languagesWithText(paragraphs: Paragraphs): Language[] {
  return LANGUAGES.map((language) => language.code).filter((code) => (paragraphs[code] ?? '').trim() !== '');
}

export const languageLabel = (code: string) => LANGUAGES.find((language) => language.code === code)?.label ?? code;

/** Why a text cannot go into customer e-mails: a link, or a token that names no value; null when it can. */
export function textRefusal(text: string): { key: string; values?: Record<string, string> } | null {
  if (containsLink(text)) return { key: 'customer_messages.has_link' };
  const unknown = unknownTokens(text);
  if (unknown.length === 0) return null;
  return { key: 'customer_messages.unknown_variable', values: { tokens: unknown.join(' '), list: MESSAGE_VARIABLE_KEYS.map(messageToken).join(' ') } };
}

/** Whether e-mails of this kind carry a built-in text while the shop has none of its own. */
export const hasDefaultText = (item: MessageTemplate) => languagesWithText(item.default_paragraphs ?? {}).length > 0;
