import { randomUUID } from 'node:crypto';
import { businessDayOf, countryProfileOf, VARIANCE_COMMENT_MAX, VARIANCE_REASONS } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext, type Services } from '../http/routes.ts';
import { appendEntry } from '../journal/chain.ts';
import { daySealedAt } from '../closures/engine.ts';
import { expectedCashOf } from './expected-cash.ts';
import { readCashSettings } from './settings.ts';

interface SessionRow {
  id: string;
  establishment_id: string;
  terminal_id: string;
  number: number;
  status: 'open' | 'closed';
  opened_at: string;
  opened_by: string;
  opening_float_cents: number;
  opening_reference_cents: number | null;
  closed_at: string | null;
  closed_by: string | null;
  forced: number;
  counted_cash_cents: number | null;
  expected_cash_cents: number | null;
  variance_cents: number | null;
  card_expected_cents: number | null;
  card_counted_cents: number | null;
  variance_reason: string | null;
  variance_reason_comment: string | null;
  opening_entry_id: string | null;
  closing_entry_id: string | null;
  variance_entry_id: string | null;
}

function recordOf(row: SessionRow) {
  return {
    id: row.id,
    number: row.number,
    status: row.status,
    terminal_id: row.terminal_id,
    opened_at: row.opened_at,
    opened_by: row.opened_by,
    opening_float_cents: row.opening_float_cents,
    ...(row.status === 'closed'
      ? {
          closed_at: row.closed_at,
          forced: row.forced === 1,
          counted_cash_cents: row.counted_cash_cents,
          expected_cash_cents: row.expected_cash_cents,
          variance_cents: row.variance_cents,
          variance_reason: row.variance_reason,
          variance_reason_comment: row.variance_reason_comment,
          card_expected_cents: row.card_expected_cents,
          card_counted_cents: row.card_counted_cents,
        }
      : {}),
  };
}

function timeZoneOf(db: Db, establishmentId: string): string {
  const row = db.prepare('SELECT legal_country_code FROM establishments WHERE id = ?').get(establishmentId) as { legal_country_code: string };
  return countryProfileOf(row.legal_country_code).defaults.timezone;
}

/** Open since an earlier business day of the shop: its count covers more than one day of sales. */
function isStale(services: Services, row: SessionRow): boolean {
  const zone = timeZoneOf(services.db, row.establishment_id);
  return row.status === 'open' && businessDayOf(new Date(row.opened_at), zone) < businessDayOf(services.now(), zone);
}

export function openSessionOf(db: Db, establishmentId: string, terminalId: string): SessionRow | undefined {
  return db.prepare("SELECT * FROM cash_sessions WHERE establishment_id = ? AND terminal_id = ? AND status = 'open'").get(establishmentId, terminalId) as
    | SessionRow
    | undefined;
}

function sessionById(db: Db, establishmentId: string, id: string): SessionRow {
  const row = db.prepare('SELECT * FROM cash_sessions WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as SessionRow | undefined;
  if (!row) throw new ApiError(404, 'SESSION_NOT_FOUND');
  return row;
}

function lastClosedOf(db: Db, establishmentId: string, terminalId: string): SessionRow | undefined {
  return db
    .prepare("SELECT * FROM cash_sessions WHERE establishment_id = ? AND terminal_id = ? AND status = 'closed' ORDER BY closed_at DESC, number DESC LIMIT 1")
    .get(establishmentId, terminalId) as SessionRow | undefined;
}

/** The till this request works at; a shop without any till cannot keep cash at all. */
export function tillOf(context: RouteContext): string {
  if (context.register) return context.register.id;
  const any = context.services.db.prepare("SELECT 1 FROM registers WHERE establishment_id = ? AND status = 'active'").get(context.session!.registerShopId);
  throw any ? new ApiError(404, 'TERMINAL_NOT_FOUND') : new ApiError(409, 'NO_TERMINAL_ENROLLED');
}

/** The float the drawer should start with: the shop's usual float, else what the last count left; hidden in blind mode. */
function openingReference(db: Db, establishmentId: string, terminalId: string) {
  const settings = readCashSettings(db, establishmentId);
  if (settings.blind_count_enabled) return { source: 'hidden' as const, reference_cents: null };
  if (settings.default_float_cents > 0) return { source: 'setting' as const, reference_cents: settings.default_float_cents };
  const last = lastClosedOf(db, establishmentId, terminalId);
  if (last) return { source: 'last_closing' as const, reference_cents: last.counted_cash_cents };
  return { source: 'none' as const, reference_cents: null };
}

function cardCheckDue(expected: { card_sales_cents: number; card_refunds_cents: number; card_tarvo_cents: number }): boolean {
  return expected.card_sales_cents !== 0 || expected.card_refunds_cents !== 0 || expected.card_tarvo_cents !== 0;
}

const closeBody = z.object({
  counted_cash_cents: z.number({ message: 'INVALID_COUNT' }).int('INVALID_COUNT').min(0, 'INVALID_COUNT'),
  forced: z.boolean({ message: 'INVALID_FORCED' }).optional(),
  card_counted_cents: z.number({ message: 'INVALID_CARD_COUNT' }).int('INVALID_CARD_COUNT').min(0, 'INVALID_CARD_COUNT').nullable().optional(),
});
type CloseBody = z.infer<typeof closeBody>;

/** Counts the drawer against what it should hold and seals the closing in the till's chain. */
function closeSession(context: RouteContext<CloseBody>, row: SessionRow) {
  const { services, session, body } = context;
  if (row.status !== 'open') throw new ApiError(409, 'SESSION_ALREADY_CLOSED');
  if (isStale(services, row) && body.forced !== true) throw new ApiError(409, 'SESSION_STALE_NOT_ACKNOWLEDGED', undefined, { opened_at: row.opened_at });
  const expected = expectedCashOf(services.db, row);
  const variance = body.counted_cash_cents - expected.expected_cash_cents;
  const closedAt = services.now().toISOString();
  const cardCounted = body.card_counted_cents ?? null;
  const entry = appendEntry(services.db, {
    establishmentId: row.establishment_id,
    terminalId: row.terminal_id,
    entryType: 'session_close',
    occurredAt: closedAt,
    amountTotalCents: body.counted_cash_cents,
    operatorUserId: session!.userId,
    cashSessionId: row.id,
    payload: {
      session_number: row.number,
      counted_cash_cents: body.counted_cash_cents,
      variance_cents: variance,
      forced: body.forced === true,
      card_counted_cents: cardCounted,
      ...expected,
    },
  });
  services.db
    .prepare(
      `UPDATE cash_sessions SET status = 'closed', closed_at = ?, closed_by = ?, forced = ?, counted_cash_cents = ?, expected_cash_cents = ?,
         variance_cents = ?, card_expected_cents = ?, card_counted_cents = ?, closing_entry_id = ? WHERE id = ?`,
    )
    .run(closedAt, session!.userId, body.forced ? 1 : 0, body.counted_cash_cents, expected.expected_cash_cents, variance, expected.card_expected_cents, cardCounted, entry.id, row.id);
  context.changed('session.changed');
  return { body: recordOf(sessionById(services.db, row.establishment_id, row.id)) };
}

const reasonBody = z
  .object({
    variance_reason: z.enum(VARIANCE_REASONS, { message: 'INVALID_VARIANCE_REASON' }),
    variance_reason_comment: z.string({ message: 'INVALID_VARIANCE_COMMENT' }).trim().min(1, 'INVALID_VARIANCE_COMMENT').max(VARIANCE_COMMENT_MAX, 'INVALID_VARIANCE_COMMENT').optional(),
  })
  .refine((body) => body.variance_reason !== 'other' || body.variance_reason_comment !== undefined, {
    message: 'VARIANCE_COMMENT_REQUIRED',
    path: ['variance_reason_comment'],
  });

/** Cash sessions of a till: opening, the live figures, closing with a count, and qualifying the variance afterwards. */
export const sessionRoutes = [
  route({
    method: 'GET',
    path: '/sessions/current',
    access: 'session',
    handle(context) {
      const { services, session } = context;
      const settings = readCashSettings(services.db, session!.establishmentId);
      const row = context.register ? openSessionOf(services.db, session!.establishmentId, context.register.id) : undefined;
      const expected = row ? expectedCashOf(services.db, row) : null;
      return {
        body: {
          session: row ? recordOf(row) : null,
          expected_cash: expected,
          blind_count: settings.blind_count_enabled,
          stale: row ? isStale(services, row) : false,
          day_sealed: daySealedAt(services.db, session!.establishmentId, services.now()),
          variance_reason_threshold_cents: settings.cash_variance_reason_threshold_cents,
          card_check_due: expected ? cardCheckDue(expected) : false,
          card_tarvo_payments: [],
          card_refunds: [],
        },
      };
    },
  }),
  route({
    method: 'GET',
    path: '/sessions/opening-reference',
    access: 'session',
    handle: (context) => ({ body: openingReference(context.services.db, context.session!.establishmentId, tillOf(context)) }),
  }),
  route({
    method: 'GET',
    path: '/sessions/last-closed',
    access: 'session',
    handle(context) {
      const row = lastClosedOf(context.services.db, context.session!.establishmentId, tillOf(context));
      return { body: { last_closed: row ? { ...recordOf(row), cash_left_cents: row.counted_cash_cents } : null } };
    },
  }),
  route({
    method: 'GET',
    path: '/sessions/open-drawers',
    access: 'session',
    handle({ services, session, register }) {
      const rows = services.db
        .prepare(
          `SELECT s.*, r.label AS terminal_label, trim(u.first_name || ' ' || u.last_name) AS opened_by_name
             FROM cash_sessions s JOIN registers r ON r.id = s.terminal_id JOIN users u ON u.id = s.opened_by
            WHERE s.establishment_id = ? AND s.status = 'open' ORDER BY s.opened_at`,
        )
        .all(session!.establishmentId) as (SessionRow & { terminal_label: string; opened_by_name: string })[];
      return {
        body: rows.map((row) => ({
          terminal_id: row.terminal_id,
          terminal_label: row.terminal_label,
          is_current_register: row.terminal_id === register?.id,
          opened_by_name: row.opened_by_name,
          expected_cash_cents: expectedCashOf(services.db, row).expected_cash_cents,
          session_id: row.id,
        })),
      };
    },
  }),
  route({
    method: 'POST',
    path: '/sessions/open',
    access: 'session',
    permission: 'can_sell',
    body: z.object({ opening_float_cents: z.number({ message: 'INVALID_FLOAT' }).int('INVALID_FLOAT').min(0, 'INVALID_FLOAT') }),
    handle(context) {
      const { services, session, body } = context;
      const terminalId = tillOf(context);
      const shop = session!.establishmentId;
      if (openSessionOf(services.db, shop, terminalId)) throw new ApiError(409, 'SESSION_ALREADY_OPEN');
      const reference = openingReference(services.db, shop, terminalId);
      const { next } = services.db.prepare('SELECT coalesce(max(number), 0) + 1 AS next FROM cash_sessions WHERE establishment_id = ?').get(shop) as {
        next: number;
      };
      const id = randomUUID();
      const openedAt = services.now().toISOString();
      const entry = appendEntry(services.db, {
        establishmentId: shop,
        terminalId,
        entryType: 'session_open',
        occurredAt: openedAt,
        amountTotalCents: body.opening_float_cents,
        operatorUserId: session!.userId,
        cashSessionId: id,
        payload: { session_number: next, opening_float_cents: body.opening_float_cents, opening_reference_cents: reference.reference_cents },
      });
      services.db
        .prepare(
          `INSERT INTO cash_sessions (id, establishment_id, terminal_id, number, status, opened_at, opened_by, opening_float_cents,
             opening_reference_cents, opening_entry_id) VALUES (?, ?, ?, ?, 'open', ?, ?, ?, ?, ?)`,
        )
        .run(id, shop, terminalId, next, openedAt, session!.userId, body.opening_float_cents, reference.reference_cents, entry.id);
      context.changed('session.changed');
      return { status: 201, body: recordOf(sessionById(services.db, shop, id)) };
    },
  }),
  route({
    method: 'POST',
    path: '/sessions/close',
    access: 'session',
    permission: 'can_close_session',
    body: closeBody,
    handle(context) {
      const row = openSessionOf(context.services.db, context.session!.establishmentId, tillOf(context));
      if (!row) throw new ApiError(409, 'NO_OPEN_SESSION');
      return closeSession(context, row);
    },
  }),
  route({
    method: 'POST',
    path: '/sessions/:id/close',
    access: 'session',
    permission: 'can_close_session',
    body: closeBody,
    handle(context) {
      const { services, session, params } = context;
      // The register settings name the drawer by its till, the end-of-day screens by the session.
      const row = openSessionOf(services.db, session!.establishmentId, params.id!) ?? sessionById(services.db, session!.establishmentId, params.id!);
      return closeSession(context, row);
    },
  }),
  route({
    method: 'GET',
    path: '/sessions/:id/expected-cash',
    access: 'session',
    handle: ({ services, session, params }) => ({ body: expectedCashOf(services.db, sessionById(services.db, session!.establishmentId, params.id!)) }),
  }),
  route({
    method: 'GET',
    path: '/sessions/:id/operators',
    access: 'session',
    handle({ services, session, params }) {
      const row = sessionById(services.db, session!.establishmentId, params.id!);
      const operators = services.db
        .prepare(
          `SELECT u.id AS user_id, u.first_name, u.last_name FROM users u
            WHERE u.id IN (SELECT ? UNION SELECT ? UNION SELECT operator_user_id FROM sales WHERE cash_session_id = ?)
            ORDER BY u.first_name, u.last_name`,
        )
        .all(row.opened_by, row.closed_by, row.id);
      return { body: operators };
    },
  }),
  route({
    method: 'POST',
    path: '/sessions/:id/opening-float',
    access: 'session',
    permission: 'can_manage_cash',
    body: z.object({ opening_float_cents: z.number({ message: 'INVALID_FLOAT' }).int('INVALID_FLOAT').min(0, 'INVALID_FLOAT') }),
    handle(context) {
      const { services, session, params, body } = context;
      const row = sessionById(services.db, session!.establishmentId, params.id!);
      // A closed session's count is sealed against its float: only an open drawer's float is corrected.
      if (row.status !== 'open') throw new ApiError(409, 'SESSION_ALREADY_CLOSED');
      const entry = appendEntry(services.db, {
        establishmentId: row.establishment_id,
        terminalId: row.terminal_id,
        entryType: 'correction',
        occurredAt: services.now().toISOString(),
        amountTotalCents: body.opening_float_cents - row.opening_float_cents,
        operatorUserId: session!.userId,
        cashSessionId: row.id,
        payload: {
          correction_kind: 'opening_float',
          session_number: row.number,
          previous_opening_float_cents: row.opening_float_cents,
          opening_float_cents: body.opening_float_cents,
        },
      });
      services.db.prepare('UPDATE cash_sessions SET opening_float_cents = ? WHERE id = ?').run(body.opening_float_cents, row.id);
      context.changed('session.changed');
      return { body: { ...recordOf(sessionById(services.db, row.establishment_id, row.id)), correction_entry_id: entry.id } };
    },
  }),
  route({
    method: 'POST',
    path: '/sessions/:id/variance-reason',
    access: 'session',
    permission: 'can_close_session',
    body: reasonBody,
    handle(context) {
      const { services, session, params, body } = context;
      const row = sessionById(services.db, session!.establishmentId, params.id!);
      if (row.status !== 'closed' || !row.variance_cents) throw new ApiError(409, 'SESSION_HAS_NO_VARIANCE');
      if (row.variance_reason) throw new ApiError(409, 'VARIANCE_ALREADY_JUSTIFIED');
      const comment = body.variance_reason_comment ?? null;
      const entry = appendEntry(services.db, {
        establishmentId: row.establishment_id,
        terminalId: row.terminal_id,
        entryType: 'cash_variance_justification',
        occurredAt: services.now().toISOString(),
        amountTotalCents: row.variance_cents,
        operatorUserId: session!.userId,
        cashSessionId: row.id,
        payload: { session_number: row.number, variance_cents: row.variance_cents, variance_reason: body.variance_reason, variance_reason_comment: comment },
      });
      services.db
        .prepare('UPDATE cash_sessions SET variance_reason = ?, variance_reason_comment = ?, variance_entry_id = ? WHERE id = ?')
        .run(body.variance_reason, comment, entry.id, row.id);
      context.changed('session.changed');
      return { body: recordOf(sessionById(services.db, row.establishment_id, row.id)) };
    },
  }),
];
