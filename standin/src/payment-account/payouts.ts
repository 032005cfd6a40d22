import { csvDialect, csvFile, formatExportAmount, writeCsv, type CurrencyCode } from '@tarvo/caisse-core';
import type { ServerResponse } from 'node:http';
import type { Db } from '../db/database.ts';
import { a4Pages } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { requireAccount } from './account.ts';
import { recordExport } from '../journal/export-events.ts';

// The provider's commission on a captured card payment: a part in ten-thousandths plus a fixed part.
const FEE_RATE_BASIS_POINTS = 140;
const FEE_FIXED_CENTS = 25;
const PAGE_DEFAULT = 20;
const PAGE_MAX = 100;
const PAYOUT_ID = /^po_\d{8}$/;

interface Transaction {
  payment_intent_id: string;
  amount_cents: number;
  fee_cents: number;
  net_cents: number;
  card_brand: string | null;
  card_last4: string | null;
  captured_at: string;
}

interface Payout {
  id: string;
  /** The day the payments were captured, UTC. */
  day: string;
  gross_cents: number;
  fee_cents: number;
  amount_cents: number;
  transaction_count: number;
}

export const feeOf = (amountCents: number) => Math.floor((amountCents * FEE_RATE_BASIS_POINTS) / 10_000) + FEE_FIXED_CENTS;

/** The shop's captured and kept card payments of sales, as its payouts hold them. */
function transactionsOf(db: Db, establishmentId: string, day?: string): Transaction[] {
  const rows = db
    .prepare(
      `SELECT id, amount_cents, card_brand, card_last4, ended_at FROM card_payments
       WHERE establishment_id = ? AND purpose = 'sale' AND status = 'succeeded' AND ended_at IS NOT NULL ${day ? 'AND substr(ended_at, 1, 10) = ?' : ''}
       ORDER BY ended_at, id`,
    )
    .all(establishmentId, ...(day ? [day] : [])) as { id: string; amount_cents: number; card_brand: string | null; card_last4: string | null; ended_at: string }[];
  return rows.map((row) => {
    const fee = feeOf(row.amount_cents);
    return { payment_intent_id: row.id, amount_cents: row.amount_cents, fee_cents: fee, net_cents: row.amount_cents - fee, card_brand: row.card_brand, card_last4: row.card_last4, captured_at: row.ended_at };
  });
}

/** One payout a day of captures, newest first, computed from the payments themselves. */
function payoutsOf(db: Db, establishmentId: string): Payout[] {
  const byDay = new Map<string, Transaction[]>();
  for (const transaction of transactionsOf(db, establishmentId)) {
    const day = transaction.captured_at.slice(0, 10);
    byDay.set(day, [...(byDay.get(day) ?? []), transaction]);
  }
  return [...byDay.entries()]
    .map(([day, transactions]) => {
      const gross = transactions.reduce((sum, transaction) => sum + transaction.amount_cents, 0);
      const fee = transactions.reduce((sum, transaction) => sum + transaction.fee_cents, 0);
      return { id: `po_${day.replaceAll('-', '')}`, day, gross_cents: gross, fee_cents: fee, amount_cents: gross - fee, transaction_count: transactions.length };
    })
    .sort((a, b) => (a.day < b.day ? 1 : -1));
}

/** Payouts need an account the shop runs itself, with its billing customer known. */
function payoutShopOf(context: RouteContext<unknown>): string {
  const session = context.session!;
  if (session.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
  const account = requireAccount(context.services.db, session.establishmentId);
  if (!account.details_submitted) throw new ApiError(409, 'PAYOUTS_ACCOUNT_NOT_ADOPTED');
  if (account.billing_customer_missing) throw new ApiError(409, 'PAYOUTS_BILLING_CUSTOMER_MISSING');
  return session.establishmentId;
}

function payoutOf(context: RouteContext<unknown>): { establishmentId: string; payout: Payout } {
  const establishmentId = payoutShopOf(context);
  const id = context.params.id!;
  const payout = PAYOUT_ID.test(id) ? payoutsOf(context.services.db, establishmentId).find((candidate) => candidate.id === id) : undefined;
  if (!payout) throw new ApiError(404, 'PAYOUT_NOT_FOUND');
  return { establishmentId, payout };
}

function send(response: ServerResponse, bytes: Buffer, contentType: string, fileName: string): void {
  response.writeHead(200, { 'Content-Type': contentType, 'Content-Disposition': `attachment; filename="${fileName}"`, 'Content-Length': bytes.length });
  response.end(bytes);
}

const shopMoney = (db: Db, establishmentId: string) =>
  db.prepare('SELECT currency, locale, name FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string; name: string };

const CSV_HEADER = ['Paiement', 'Date', 'Carte', 'Montant', 'Commission', 'Net'];

export const payoutRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/payouts',
    access: 'session',
    handle(context) {
      const establishmentId = payoutShopOf(context);
      const limit = context.query.get('limit') === null ? PAGE_DEFAULT : Number(context.query.get('limit'));
      if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${PAGE_MAX}`);
      const cursor = context.query.get('cursor');
      if (cursor !== null && !PAYOUT_ID.test(cursor)) throw new ApiError(400, 'INVALID_CURSOR');
      const all = payoutsOf(context.services.db, establishmentId);
      const from = cursor === null ? 0 : all.findIndex((payout) => payout.id < cursor);
      const page = from < 0 ? [] : all.slice(from, from + limit);
      const more = from >= 0 && from + limit < all.length;
      return { body: { payouts: page, next_cursor: more ? page.at(-1)!.id : null } };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/payouts/:id/transactions',
    access: 'session',
    handle(context) {
      const { establishmentId, payout } = payoutOf(context);
      return { body: transactionsOf(context.services.db, establishmentId, payout.day) };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/payouts/:id/invoice.pdf',
    access: 'session',
    handle(context) {
      const { establishmentId, payout } = payoutOf(context);
      const db = context.services.db;
      const shop = shopMoney(db, establishmentId);
      const money = (cents: number) => `${formatExportAmount(cents, shop.currency, ',')} ${shop.currency}`;
      const lines = [
        { text: `Facture de commissions ${payout.id}`, bold: true },
        { text: shop.name },
        { text: `Paiements du ${payout.day}` },
        { text: '' },
        ...transactionsOf(db, establishmentId, payout.day).map((transaction) => ({ text: `${transaction.payment_intent_id}  ${money(transaction.amount_cents)}  commission ${money(transaction.fee_cents)}` })),
        { text: '' },
        { text: `Total encaissé ${money(payout.gross_cents)}` },
        { text: `Commissions ${money(payout.fee_cents)}`, bold: true },
        { text: `Versé ${money(payout.amount_cents)}` },
      ];
      const pdf = writePdf(a4Pages(lines), `Commissions ${payout.id}`);
      return { stream: (response) => send(response, pdf, 'application/pdf', `commissions-${payout.id}.pdf`) };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/payouts/:id/commissions.csv',
    access: 'session',
    handle(context) {
      const { establishmentId, payout } = payoutOf(context);
      const db = context.services.db;
      const shop = shopMoney(db, establishmentId);
      const dialect = csvDialect(shop.locale);
      const amount = (cents: number) => formatExportAmount(cents, shop.currency, dialect.decimalMark);
      const rows = transactionsOf(db, establishmentId, payout.day).map((transaction) => [
        transaction.payment_intent_id,
        transaction.captured_at,
        [transaction.card_brand, transaction.card_last4].filter(Boolean).join(' '),
        amount(transaction.amount_cents),
        amount(transaction.fee_cents),
        amount(transaction.net_cents),
      ]);
      const file = csvFile(writeCsv([CSV_HEADER, ...rows], dialect, { trailingEol: true }));
      recordExport(context, 'commissions_csv', rows.length);
      return { stream: (response) => send(response, Buffer.from(file.text, 'utf8'), file.contentType, `commissions-${payout.id}.csv`) };
    },
  }),
];
