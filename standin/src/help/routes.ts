// The help centre's service side: the article index with its version as ETag, the articles, the
// scripted answer service (a question naming an article's keywords is answered, any other is
// handed off to the support staff), its per-user hourly limit, and the outcomes the till reports.

import { createHash } from 'node:crypto';
import { LANGUAGE_CODES, foldSearch, helpAskSchema, helpOutcomeSchema, type HelpArticle, type HelpAskAnswer, type HelpAskOutcome, type HelpIndex } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { findRecord, insertRecord, rewriteRecord } from '../resources/resource.ts';
import { userById } from '../routes/accounts.ts';
import { helpArticles } from './articles.ts';

const ASK_FAMILY = 'help_ask';
const HOUR_MS = 3600_000;
const ALTERNATIVES = 2;

interface StoredAsk {
  user_id: string;
  question: string;
  outcome: HelpAskAnswer['outcome'];
  ref: string | null;
  /** What the till reported, each outcome once. */
  reported: HelpAskOutcome[];
}

/** The language the till asks for (`Accept-Language`, one of the interface's), else the account's. */
function readerLanguage(context: RouteContext): string {
  const asked = (context.request.headers['accept-language'] ?? '').split(',')[0]!.split(';')[0]!.trim().toLowerCase().split('-')[0]!;
  if ((LANGUAGE_CODES as readonly string[]).includes(asked)) return asked;
  return userById(context.services, context.session!.userId)?.locale ?? 'fr';
}

const articlesFor = (context: RouteContext) => helpArticles(readerLanguage(context));

function indexOf(articles: readonly HelpArticle[]): HelpIndex {
  const entries = articles.map(({ ref, title, rubric, short_answer, keywords, headings }) => ({ ref, title, rubric, short_answer, keywords, headings }));
  const version = createHash('sha256').update(JSON.stringify(entries)).digest('hex').slice(0, 16);
  return { version, entries };
}

/** Articles naming the question's words, the most keywords first. */
function matchingArticles(question: string, articles: readonly HelpArticle[]): HelpArticle[] {
  const words = ` ${foldSearch(question).replace(/[^\p{L}\p{N}]+/gu, ' ')} `;
  const score = (article: HelpArticle) => article.keywords.filter((keyword) => words.includes(` ${foldSearch(keyword)} `)).length;
  return articles
    .map((article) => ({ article, score: score(article) }))
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score)
    .map(({ article }) => article);
}

const summary = ({ ref, title, short_answer }: HelpArticle) => ({ ref, title, short_answer });

function answerOf(question: string, articles: readonly HelpArticle[]): Omit<HelpAskAnswer, 'ask_id'> {
  const [best, ...others] = matchingArticles(question, articles);
  if (!best) return { outcome: 'handed_off', reason: 'no_match' };
  // Other matches first, then the best article's own rubric.
  const sameRubric = articles.filter((article) => article.rubric === best.rubric && article !== best && !others.includes(article));
  return { outcome: 'answered', ...summary(best), alternatives: [...others, ...sameRubric].slice(0, ALTERNATIVES).map(summary) };
}

function askedWithinHour(context: RouteContext): number {
  const since = new Date(context.services.now().getTime() - HOUR_MS).toISOString();
  const row = context.services.db
    .prepare("SELECT COUNT(*) AS count FROM records WHERE family = ? AND json_extract(data, '$.user_id') = ? AND created_at > ?")
    .get(ASK_FAMILY, context.session!.userId, since) as { count: number };
  return row.count;
}

export const helpRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/help/index',
    access: 'session',
    handle(context) {
      const index = indexOf(articlesFor(context));
      const etag = `"${index.version}"`;
      if (context.request.headers['if-none-match'] === etag) return { status: 304, headers: { ETag: etag } };
      return { body: index, headers: { ETag: etag } };
    },
  }),
  route({
    method: 'GET',
    path: '/help/articles/:ref',
    access: 'session',
    handle(context) {
      const article = articlesFor(context).find((candidate) => candidate.ref === context.params.ref);
      if (!article) throw new ApiError(404, 'HELP_ARTICLE_NOT_FOUND', context.params.ref);
      return { body: article };
    },
  }),
  route({
    method: 'POST',
    path: '/help/ask',
    access: 'session',
    body: helpAskSchema,
    whileShopInactive: true,
    handle(context) {
      const { services, session, body } = context;
      if (askedWithinHour(context) >= services.settings.helpAskLimitPerHour) throw new ApiError(429, 'HELP_ASK_RATE_LIMITED');
      const matched = answerOf(body.question, articlesFor(context));
      const stored: StoredAsk = { user_id: session!.userId, question: body.question, outcome: matched.outcome, ref: matched.ref ?? null, reported: [] };
      const askId = insertRecord(services.db, ASK_FAMILY, session!.establishmentId, stored, services.now().toISOString());
      return { body: { ask_id: askId, ...matched } };
    },
  }),
  route({
    method: 'POST',
    path: '/help/ask/:askId/outcome',
    access: 'session',
    body: helpOutcomeSchema,
    whileShopInactive: true,
    handle({ services, session, params, body }) {
      const row = findRecord(services.db, ASK_FAMILY, session!.establishmentId, params.askId!);
      const stored = row ? (JSON.parse(row.data) as StoredAsk) : null;
      // Someone else's question is as unknown as a question never asked.
      if (!row || !stored || stored.user_id !== session!.userId) throw new ApiError(404, 'HELP_ASK_NOT_FOUND');
      if (!stored.reported.includes(body.outcome)) {
        rewriteRecord(services.db, row, { ...stored, reported: [...stored.reported, body.outcome] }, services.now().toISOString());
      }
      return { status: 204 };
    },
  }),
];

/** What the till reported for a question, for tests and the developer's eye. */
export function reportedOutcomes(db: Db, establishmentId: string, askId: string): HelpAskOutcome[] {
  const row = findRecord(db, ASK_FAMILY, establishmentId, askId);
  return row ? (JSON.parse(row.data) as StoredAsk).reported : [];
}
