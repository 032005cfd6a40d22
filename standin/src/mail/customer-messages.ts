import type { Db } from '../db/database.ts';
import { route } from '../http/routes.ts';
import { requireOwner } from '../routes/terminals.ts';
import { isLanguage, LANGUAGE_CODES, type Language } from '@tarvo/caisse-core';
import { builtInTexts, tokenOf, VARIABLE_KEYS } from './compose.ts';
import { checkMailText, invalidMailText } from './send-request.ts';

// The shop's texts that pre-fill its document e-mails, per kind and language.

export const DOCUMENT_MESSAGE_KINDS = ['quote', 'invoice', 'receipt'] as const;
export type DocumentMessageKind = (typeof DOCUMENT_MESSAGE_KINDS)[number];

const PARAGRAPH_LIMIT = 4000;

export interface CustomerMessage {
  kind: DocumentMessageKind;
  enabled: boolean;
  paragraphs: Partial<Record<Language, string>>;
  default_locale: Language;
  variables: { key: string; token: string }[];
  /** What e-mails of this kind say, per language, while the shop wrote nothing of its own. */
  default_paragraphs: Partial<Record<Language, string>>;
}

interface MessageRow {
  kind: DocumentMessageKind;
  enabled: number;
  paragraphs: string;
  default_locale: Language;
}

const VARIABLES = VARIABLE_KEYS.map((key) => ({ key, token: tokenOf(key) }));

// Only receipts are e-mailed with a built-in text today; quotes and invoices get theirs with their mails.
const defaultParagraphsOf = (kind: DocumentMessageKind): Partial<Record<Language, string>> =>
  kind === 'receipt' ? Object.fromEntries(LANGUAGE_CODES.map((locale) => [locale, builtInTexts(locale).receiptMessage])) : {};

function messageOf(db: Db, establishmentId: string, kind: DocumentMessageKind): CustomerMessage {
  const row = db.prepare('SELECT * FROM customer_messages WHERE establishment_id = ? AND kind = ?').get(establishmentId, kind) as MessageRow | undefined;
  // A kind never written is on, with no text: the built-in one is used.
  const shared = { variables: VARIABLES, default_paragraphs: defaultParagraphsOf(kind) };
  if (!row) return { kind, enabled: true, paragraphs: {}, default_locale: 'fr', ...shared };
  return { kind, enabled: row.enabled === 1, paragraphs: JSON.parse(row.paragraphs), default_locale: row.default_locale, ...shared };
}

/**
 * The shop's text for e-mails of this kind in the language wanted, else in its default language;
 * null when the shop switched the kind off or wrote nothing.
 */
export function shopTextFor(db: Db, establishmentId: string, kind: DocumentMessageKind, locale: Language): string | null {
  const message = messageOf(db, establishmentId, kind);
  if (!message.enabled) return null;
  return message.paragraphs[locale] ?? message.paragraphs[message.default_locale] ?? null;
}

const invalid = invalidMailText;

/** The map kept for a PUT's paragraphs: known languages only, keys sorted, texts checked, empty ones dropped. */
function normalisedParagraphs(value: unknown): Partial<Record<Language, string>> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw invalid('paragraphs');
  const kept: Partial<Record<Language, string>> = {};
  for (const [locale, text] of Object.entries(value).sort(([a], [b]) => a.localeCompare(b))) {
    if (!isLanguage(locale)) throw invalid(`language ${locale}`);
    if (typeof text !== 'string') throw invalid(`paragraphs.${locale}`);
    const checked = checkMailText(text, `paragraphs.${locale}`, PARAGRAPH_LIMIT);
    if (checked) kept[locale] = checked;
  }
  return kept;
}

type MessageChange = { enabled: boolean } | { paragraphs: Partial<Record<Language, string>>; default_locale: Language };

/** A PUT carries either the switch alone or the texts with their default language. */
function changeOf(body: unknown): MessageChange {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw invalid('body');
  const keys = Object.keys(body).sort().join(',');
  const fields = body as Record<string, unknown>;
  if (keys === 'enabled') {
    if (typeof fields.enabled !== 'boolean') throw invalid('enabled');
    return { enabled: fields.enabled };
  }
  if (keys === 'default_locale,paragraphs') {
    if (!isLanguage(fields.default_locale)) throw invalid('default_locale');
    return { paragraphs: normalisedParagraphs(fields.paragraphs), default_locale: fields.default_locale };
  }
  throw invalid('either enabled, or paragraphs with default_locale');
}

const isDocumentMessageKind = (value: string): value is DocumentMessageKind => (DOCUMENT_MESSAGE_KINDS as readonly string[]).includes(value);

export const customerMessageRoutes = [
  route({
    method: 'GET',
    path: '/customer-messages',
    access: 'session',
    handle: ({ services, session }) => ({ body: DOCUMENT_MESSAGE_KINDS.map((kind) => messageOf(services.db, session!.establishmentId, kind)) }),
  }),
  route({
    method: 'PUT',
    path: '/customer-messages/:kind',
    access: 'session',
    handle({ services, session, params, body }) {
      requireOwner(session!);
      const kind = params.kind!;
      if (!isDocumentMessageKind(kind)) throw invalid(`kind ${kind}`);
      const shop = session!.establishmentId;
      const next = { ...messageOf(services.db, shop, kind), ...changeOf(body) };
      services.db
        .prepare(
          `INSERT INTO customer_messages (establishment_id, kind, enabled, paragraphs, default_locale, updated_at) VALUES (?, ?, ?, ?, ?, ?)
           ON CONFLICT (establishment_id, kind) DO UPDATE SET enabled = excluded.enabled, paragraphs = excluded.paragraphs,
             default_locale = excluded.default_locale, updated_at = excluded.updated_at`,
        )
        .run(shop, kind, next.enabled ? 1 : 0, JSON.stringify(next.paragraphs), next.default_locale, services.now().toISOString());
      return { body: messageOf(services.db, shop, kind) };
    },
  }),
];
