// The stored-value family: looking a code up at the till, the list of cards and credit notes with
// its summary and export, and what the owner does to one (reveal, extend, cancel).

import { csvDialect, csvFile, formatExportAmount, GIFT_CARD_MAX_VALIDITY_MONTHS, giftCardValidityEnd, normaliseStoredValueCode, writeCsv, type CurrencyCode } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { attachmentReply, csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext, type Services } from '../http/routes.ts';
import { checkMailText, emailAddress } from '../mail/send-request.ts';
import { queueSend } from '../mail/outbox.ts';
import { renderMailHtml } from '../mail/compose.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { cardBackPage, cardFacePage, cardLookOf } from './card-face.ts';
import { giftCardArticleId } from './sale-gift-cards.ts';
import { presentStoredValue, statusOf, storedValueByCode, storedValueById, unsealCode, type StoredValueRow, type StoredValueStatus } from './stored-values.ts';
import { recordExport } from '../journal/export-events.ts';

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;
const todayOf = (context: RouteContext<unknown>) => dayIn(context.services.now(), shopTimeZone(context.services.db, shopOf(context)));

// Codes are credentials: a user trying codes one after another is slowed to this many a minute.
const LOOKUPS_PER_MINUTE = 20;
const MINUTE_MS = 60_000;
const lookupTimes = new WeakMap<Services, Map<string, number[]>>();

function countLookup(context: RouteContext<unknown>): void {
  const byUser = lookupTimes.get(context.services) ?? new Map<string, number[]>();
  lookupTimes.set(context.services, byUser);
  const now = context.services.now().getTime();
  const recent = (byUser.get(context.session!.userId) ?? []).filter((at) => at > now - MINUTE_MS);
  if (recent.length >= LOOKUPS_PER_MINUTE) throw new ApiError(429, 'STORED_VALUE_LOOKUP_RATE_LIMITED');
  byUser.set(context.session!.userId, [...recent, now]);
}

function cardOf(context: RouteContext<unknown>): StoredValueRow {
  const card = storedValueById(context.services.db, shopOf(context), context.params.id!);
  if (!card) throw new ApiError(404, 'STORED_VALUE_NOT_FOUND');
  return card;
}

const SORTS = ['issued_at', 'expires_at', 'initial_amount_cents', 'balance_cents'] as const;
type Sort = (typeof SORTS)[number];
const SORT_COLUMN: Readonly<Record<Sort, string>> = { issued_at: 'issued_at', expires_at: "coalesce(expires_on, '9999-12-31')", initial_amount_cents: 'initial_amount_cents', balance_cents: 'balance_cents' };
const STATUSES: readonly StoredValueStatus[] = ['active', 'expiring', 'expired', 'inactive', 'consumed', 'cancelled', 'refunded'];
const LIMIT_DEFAULT = 50;
const LIMIT_MAX = 200;
const DAY = /^\d{4}-\d{2}-\d{2}$/;

function oneOf<T extends string>(value: string | null, allowed: readonly T[], code: string): T | null {
  if (value === null || value === '') return null;
  if (!(allowed as readonly string[]).includes(value)) throw new ApiError(400, code);
  return value as T;
}

interface ListQuery {
  sort: Sort;
  dir: 'asc' | 'desc';
  limit: number;
  after: string | null;
  status: StoredValueStatus | null;
}

/** The shop's cards matching the filters, as SQL; the status is read afterwards, from the day. */
function filtered(db: Db, establishmentId: string, query: URLSearchParams): StoredValueRow[] {
  const where = ['establishment_id IN (SELECT id FROM establishments WHERE company_id = (SELECT company_id FROM establishments WHERE id = ?))'];
  const values: unknown[] = [establishmentId];
  const add = (clause: string, value: unknown) => {
    where.push(clause);
    values.push(value);
  };
  const kind = oneOf(query.get('kind'), ['credit_note', 'gift_card'], 'INVALID_KIND');
  if (kind) add('kind = ?', kind);
  for (const [field, column] of [['origin_establishment_id', 'establishment_id'], ['customer_id', 'customer_id'], ['batch_id', 'batch_id']] as const) {
    const value = query.get(field);
    if (value) add(`${column} = ?`, value);
  }
  const text = (query.get('q') ?? '').trim().slice(0, 80).toUpperCase();
  if (text) add('code_last4 LIKE ?', `%${text.slice(-4).replace(/[%_]/g, '')}%`);
  const from = query.get('issued_from');
  const to = query.get('issued_to');
  for (const day of [from, to]) if (day && !DAY.test(day)) throw new ApiError(400, 'INVALID_PERIOD');
  if (from && to && from > to) throw new ApiError(400, 'INVALID_PERIOD');
  if (from) add('substr(issued_at, 1, 10) >= ?', from);
  if (to) add('substr(issued_at, 1, 10) <= ?', to);
  return db.prepare(`SELECT * FROM stored_values WHERE ${where.join(' AND ')}`).all(...values) as StoredValueRow[];
}

function listQueryOf(query: URLSearchParams): ListQuery {
  const sort = oneOf(query.get('sort'), SORTS, 'INVALID_SORT') ?? 'issued_at';
  const dir = oneOf(query.get('dir'), ['asc', 'desc'], 'INVALID_SORT') ?? 'desc';
  const limit = query.get('limit') === null ? LIMIT_DEFAULT : Number(query.get('limit'));
  if (!Number.isInteger(limit) || limit < 1 || limit > LIMIT_MAX) throw new ApiError(400, 'INVALID_LIMIT');
  const cursor = query.get('cursor');
  let after: string | null = null;
  if (cursor) {
    const [cursorSort, cursorDir, id] = cursor.split(':');
    if (cursorSort !== sort || cursorDir !== dir || !id) throw new ApiError(400, 'INVALID_CURSOR_SORT');
    after = id;
  }
  return { sort, dir, limit, after, status: oneOf(query.get('status'), STATUSES, 'INVALID_STATUS') };
}

const sortValue = (row: StoredValueRow, sort: Sort): string | number =>
  sort === 'expires_at' ? (row.expires_on ?? '9999-12-31') : sort === 'issued_at' ? row.issued_at : row[sort];

function ordered(rows: StoredValueRow[], sort: Sort, dir: 'asc' | 'desc'): StoredValueRow[] {
  const sign = dir === 'asc' ? 1 : -1;
  return rows.sort((a, b) => {
    const [x, y] = [sortValue(a, sort), sortValue(b, sort)];
    return (x < y ? -1 : x > y ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0) * sign;
  });
}

function listed(context: RouteContext<unknown>) {
  const list = listQueryOf(context.query);
  const today = todayOf(context);
  const rows = ordered(filtered(context.services.db, shopOf(context), context.query), list.sort, list.dir).filter((row) => list.status === null || statusOf(row, today) === list.status);
  const start = list.after === null ? 0 : rows.findIndex((row) => row.id === list.after) + 1;
  if (list.after !== null && start === 0) throw new ApiError(400, 'INVALID_CURSOR');
  const page = rows.slice(start, start + list.limit);
  const more = start + list.limit < rows.length;
  return {
    items: page.map((row) => presentStoredValue(row, today)),
    next_cursor: more ? `${list.sort}:${list.dir}:${page.at(-1)!.id}` : null,
    rows,
    today,
  };
}

function summaryOf(rows: readonly StoredValueRow[], today: string) {
  const live = rows.filter((row) => ['active', 'expiring'].includes(statusOf(row, today)));
  return {
    count: rows.length,
    active_count: live.length,
    outstanding_cents: live.reduce((sum, row) => sum + row.balance_cents, 0),
    issued_cents: rows.reduce((sum, row) => sum + row.initial_amount_cents, 0),
  };
}

const EXPORT_HEADER = ['Type', 'Code', 'Statut', 'Montant initial', 'Solde', 'Émise le', 'Expire le', 'Client'];

function exportCsv(db: Db, establishmentId: string, rows: readonly StoredValueRow[], today: string) {
  const { currency, locale } = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string };
  const dialect = csvDialect(locale);
  const lines = rows.map((row) => {
    const shown = presentStoredValue(row, today);
    return [row.kind, shown.code, shown.status, formatExportAmount(row.initial_amount_cents, currency, dialect.decimalMark),
      formatExportAmount(row.balance_cents, currency, dialect.decimalMark), row.issued_at, row.expires_on ?? '', row.customer_id ?? ''];
  });
  return csvFile(writeCsv([EXPORT_HEADER, ...lines], dialect, { trailingEol: true }));
}

const reason = z.string({ message: 'INVALID_REASON' }).trim().min(3, 'INVALID_REASON').max(200, 'INVALID_REASON');

function recordMovement(db: Db, card: StoredValueRow, kind: string, why: string, operatorUserId: string, at: string): void {
  db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, reason, operator_user_id, at) VALUES (?, ?, ?, 0, ?, ?, ?)').run(
    orderedId(), card.id, kind, why, operatorUserId, at,
  );
}

const CARD_TITLE = { gift_card: 'Carte cadeau', credit_note: 'Avoir' } as const;

/** The card to hand over, as the shop's cards look: what it is worth, its code and until when, and its back. */
function cardPdf(db: Db, card: StoredValueRow, code: string): Buffer {
  const { name, currency } = db.prepare('SELECT coalesce(commercial_name, name) AS name, currency FROM establishments WHERE id = ?').get(card.establishment_id) as { name: string; currency: CurrencyCode };
  const look = cardLookOf(db, card.establishment_id, card.kind);
  const face = cardFacePage(look, {
    title: CARD_TITLE[card.kind],
    code: normaliseStoredValueCode(code),
    amount: `${formatExportAmount(card.balance_cents, currency, ',')} ${currency}`,
    validUntil: card.expires_on ? `Valable jusqu’au ${card.expires_on.split('-').reverse().join('/')}` : null,
  });
  return writePdf([face, cardBackPage(look, `Valable chez ${name}.`)], CARD_TITLE[card.kind]);
}

const CARD_MESSAGE_MAX = 500;
const cardMessage = z
  .string({ message: 'INVALID_STORED_VALUE_CARD_EMAIL' })
  .max(CARD_MESSAGE_MAX, 'STORED_VALUE_CARD_EMAIL_MESSAGE_TOO_LONG')
  .transform((text) => checkMailText(text, 'message', CARD_MESSAGE_MAX));

/**
 * The card's e-mail. The outbox keeps the e-mail as the customer reads it, except the code: a
 * bearer credential is kept masked there, as anywhere it is written down.
 */
function cardMail(db: Db, card: StoredValueRow, message: string, today: string) {
  const { name, currency } = db.prepare('SELECT coalesce(commercial_name, name) AS name, currency FROM establishments WHERE id = ?').get(card.establishment_id) as { name: string; currency: CurrencyCode };
  const shown = presentStoredValue(card, today);
  const subject = `${CARD_TITLE[card.kind]} ${name}`;
  const lines = [
    message,
    `${CARD_TITLE[card.kind]} : ${formatExportAmount(card.balance_cents, currency, ',')} ${currency}`,
    `Code : ${shown.code}`,
    ...(card.expires_on ? [`Valable jusqu’au ${card.expires_on.split('-').reverse().join('/')}`] : []),
  ].filter(Boolean);
  return { subject, html: renderMailHtml({ locale: 'fr', shop: name, footer: '', subject, message: lines.join('\n\n') }) };
}

export const storedValueRoutes = [
  route({
    method: 'GET',
    path: '/stored-value/by-code/:code',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      countLookup(context);
      const card = storedValueByCode(context.services.db, shopOf(context), context.params.code!);
      if (!card) throw new ApiError(404, 'STORED_VALUE_NOT_FOUND');
      return { body: presentStoredValue(card, todayOf(context)) };
    },
  }),
  route({
    method: 'GET',
    path: '/stored-value',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle(context) {
      const { items, next_cursor } = listed(context);
      return { body: { items, next_cursor } };
    },
  }),
  route({
    method: 'GET',
    path: '/stored-value/summary',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle: (context) => ({ body: summaryOf(filtered(context.services.db, shopOf(context), context.query), todayOf(context)) }),
  }),
  route({
    method: 'GET',
    path: '/stored-value/export',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle(context) {
      const query = new URLSearchParams(context.query);
      query.set('limit', String(LIMIT_MAX));
      query.delete('cursor');
      const today = todayOf(context);
      const rows = ordered(filtered(context.services.db, shopOf(context), query), listQueryOf(query).sort, listQueryOf(query).dir);
      const file = exportCsv(context.services.db, shopOf(context), rows, today);
      recordExport(context, 'stored_values_csv', rows.length);
      return csvAttachment(file, 'avoirs-cartes.csv');
    },
  }),
  route({
    method: 'POST',
    path: '/stored-value/card-pdf',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: z.object({ code: z.string({ message: 'STORED_VALUE_NOT_FOUND' }).min(1, 'STORED_VALUE_NOT_FOUND').max(40, 'STORED_VALUE_NOT_FOUND') }),
    handle(context) {
      const card = storedValueByCode(context.services.db, shopOf(context), context.body.code);
      if (!card) throw new ApiError(404, 'STORED_VALUE_NOT_FOUND');
      const bytes = cardPdf(context.services.db, card, context.body.code);
      const fileName = `${card.kind === 'gift_card' ? 'carte-cadeau' : 'avoir'}-${card.code_last4}.pdf`;
      return attachmentReply(bytes, 'application/pdf', fileName);
    },
  }),
  route({
    method: 'GET',
    path: '/stored-value/:id',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle: (context) => ({ body: presentStoredValue(cardOf(context), todayOf(context)) }),
  }),
  route({
    method: 'POST',
    path: '/stored-value/:id/email/preview',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: z.object({ message: cardMessage.optional() }),
    handle: (context) => ({ body: cardMail(context.services.db, cardOf(context), context.body.message ?? '', todayOf(context)) }),
  }),
  route({
    method: 'POST',
    path: '/stored-value/:id/email',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: z.object({ recipient: z.unknown().transform(emailAddress), message: cardMessage }),
    whileShopInactive: true,
    handle(context) {
      const card = cardOf(context);
      const mail = cardMail(context.services.db, card, context.body.message, todayOf(context));
      const sent = queueSend(context.services.db, context.services.now(), { establishmentId: shopOf(context), kind: 'stored_value_card', id: card.id }, { recipient: context.body.recipient, ...mail });
      return { status: 201, body: sent };
    },
  }),
  route({
    method: 'POST',
    path: '/stored-value/:id/reveal',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle(context) {
      const card = cardOf(context);
      recordMovement(context.services.db, card, 'revealed', 'reveal', context.session!.userId, context.services.now().toISOString());
      return { body: { code: unsealCode(context.services.signingKey, card.code_sealed) } };
    },
  }),
  route({
    method: 'POST',
    path: '/stored-value/:id/cancel',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: z.object({ reason }),
    handle(context) {
      if (context.session!.role !== 'owner') throw new ApiError(403, 'STORED_VALUE_CANCEL_OWNER_ONLY');
      const card = cardOf(context);
      if (card.state === 'cancelled' || card.state === 'refunded') throw new ApiError(409, 'STORED_VALUE_ALREADY_CANCELLED');
      const { db } = context.services;
      db.prepare("UPDATE stored_values SET state = 'cancelled', cancel_reason = ? WHERE id = ?").run(context.body.reason, card.id);
      recordMovement(db, card, 'cancelled', context.body.reason, context.session!.userId, context.services.now().toISOString());
      context.changed('stored_value.changed');
      return { body: presentStoredValue(cardOf(context), todayOf(context)) };
    },
  }),
  route({
    method: 'POST',
    path: '/stored-value/:id/extend',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: z.object({ expires_on: z.string({ message: 'INVALID_EXPIRY' }).regex(DAY, 'INVALID_EXPIRY'), reason }),
    handle(context) {
      const card = cardOf(context);
      if (card.kind !== 'gift_card') throw new ApiError(422, 'STORED_VALUE_KIND_MISMATCH');
      if (card.state === 'cancelled' || card.state === 'refunded') throw new ApiError(409, 'STORED_VALUE_ALREADY_CANCELLED');
      const next = context.body.expires_on;
      const latest = giftCardValidityEnd(dayIn(new Date(card.issued_at), shopTimeZone(context.services.db, card.establishment_id)), GIFT_CARD_MAX_VALIDITY_MONTHS);
      if (next < todayOf(context) || (card.expires_on !== null && next <= card.expires_on)) throw new ApiError(422, 'INVALID_EXPIRY');
      if (next > latest) throw new ApiError(422, 'STORED_VALUE_VALIDITY_TOO_LONG', String(GIFT_CARD_MAX_VALIDITY_MONTHS));
      const { db } = context.services;
      db.prepare('UPDATE stored_values SET expires_on = ? WHERE id = ?').run(next, card.id);
      recordMovement(db, card, 'extended', context.body.reason, context.session!.userId, context.services.now().toISOString());
      context.changed('stored_value.changed');
      return { body: presentStoredValue(cardOf(context), todayOf(context)) };
    },
  }),
  route({
    method: 'GET',
    path: '/establishments/me/gift-cards',
    access: 'session',
    handle: (context) => ({ body: giftCardSettingsOf(context.services.db, shopOf(context)) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/gift-cards',
    access: 'session',
    body: z.object({
      gift_card_validity_months: z.number({ message: 'INVALID_GIFT_CARD_VALIDITY_MONTHS' }).int('INVALID_GIFT_CARD_VALIDITY_MONTHS').min(1, 'INVALID_GIFT_CARD_VALIDITY_MONTHS').max(GIFT_CARD_MAX_VALIDITY_MONTHS, 'INVALID_GIFT_CARD_VALIDITY_MONTHS'),
      sells_gift_cards: z.boolean({ message: 'INVALID_GIFT_CARD_SETTINGS' }),
    }),
    handle(context) {
      if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      context.services.db
        .prepare('UPDATE establishments SET gift_card_validity_months = ?, sells_gift_cards = ? WHERE id = ?')
        .run(context.body.gift_card_validity_months, context.body.sells_gift_cards ? 1 : 0, shopOf(context));
      return { body: giftCardSettingsOf(context.services.db, shopOf(context)) };
    },
  }),
];

export function giftCardSettingsOf(db: Db, establishmentId: string) {
  const row = db.prepare('SELECT gift_card_validity_months, sells_gift_cards FROM establishments WHERE id = ?').get(establishmentId) as { gift_card_validity_months: number; sells_gift_cards: number };
  // The article a card line sells, which the till's gift-card tile puts on the ticket.
  return { gift_card_validity_months: row.gift_card_validity_months, sells_gift_cards: row.sells_gift_cards === 1, gift_card_product_id: giftCardArticleId(db, establishmentId) };
}
