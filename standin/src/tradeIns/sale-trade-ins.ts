// The objects a sale buys back from its customer: checked against the shop's records and its
// country's register rules, then recorded with the sale as numbered register entries that enter stock.

import {
  countryProfileOf,
  firstDuplicateTradeIn,
  sellerIsComplete,
  sellerProblems,
  type TradeInSellerWire,
  type TradeInWire,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import type { Session } from '../http/routes.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { appendStockMovement } from '../stock/ledger.ts';

/** What a sale or a precheck says of its trade-ins. */
export interface TradeInRequest {
  trade_ins?: TradeInWire[] | null;
  trade_in_seller?: TradeInSellerWire | null;
  payments?: readonly { method: string; amount_cents: number }[];
}

/** A refusal, and the object it concerns (its place on the ticket from 1) when it is about one. */
export interface TradeInRefusal {
  status: number;
  code: string;
  detail?: string;
  ordinal: number | null;
}

const refusal = (status: number, code: string, detail?: string, ordinal: number | null = null): TradeInRefusal => ({ status, code, ...(detail ? { detail } : {}), ordinal });

export const refusalError = (found: TradeInRefusal) => new ApiError(found.status, found.code, found.detail);

/** Buying back needs its own right, on top of selling; checked before anything else of the trade-ins. */
export function refuseTradeInsWithoutRight(session: Session, request: TradeInRequest): void {
  if (request.trade_ins?.length && !holdsPermission(session, 'can_trade_in')) throw new ApiError(403, 'TRADE_IN_FORBIDDEN');
}

interface ShopFacts {
  training: boolean;
  country: string;
  today: string;
}

function shopFacts(db: Db, establishmentId: string, now: Date): ShopFacts {
  const shop = db.prepare('SELECT legal_country_code, training_twin_of FROM establishments WHERE id = ?').get(establishmentId) as { legal_country_code: string | null; training_twin_of: string | null };
  return { training: shop.training_twin_of !== null, country: shop.legal_country_code ?? '', today: dayIn(now, shopTimeZone(db, establishmentId)) };
}

function articleFault(db: Db, establishmentId: string, item: TradeInWire): boolean {
  const article = db.prepare('SELECT type, archived_at FROM products WHERE id = ? AND establishment_id = ?').get(item.product_id, establishmentId) as
    | { type: string; archived_at: string | null }
    | undefined;
  if (!article || article.archived_at !== null || article.type !== 'consumable') return true;
  if (!item.variant_id) return false;
  return db.prepare('SELECT 1 FROM product_variants WHERE id = ? AND product_id = ? AND archived_at IS NULL').get(item.variant_id, item.product_id) === undefined;
}

const tradeInPaidCents = (request: TradeInRequest) =>
  (request.payments ?? []).filter((payment) => payment.method === 'trade_in').reduce((sum, payment) => sum + payment.amount_cents, 0);

/**
 * The first reason the trade-ins cannot go with the ticket, in the order the cashier can act on
 * them; `totalCents` is the ticket's total as this service priced it (unknown to a precheck).
 */
export function tradeInRefusalOf(db: Db, establishmentId: string, request: TradeInRequest, totalCents: number | null, now: Date): TradeInRefusal | null {
  const items = request.trade_ins ?? [];
  const paid = tradeInPaidCents(request);
  if (items.length === 0) {
    if (request.trade_in_seller) return refusal(422, 'TRADE_IN_SELLER_REQUIRED', 'a seller without trade-ins');
    return request.payments?.some((payment) => payment.method === 'trade_in') ? refusal(422, 'PAYMENT_METHOD_SERVER_ONLY', 'trade_in') : null;
  }
  const shop = shopFacts(db, establishmentId, now);
  if (shop.training) return refusal(403, 'TRADE_IN_TRAINING');
  const usedGoods = countryProfileOf(shop.country).usedGoods;
  if (usedGoods.tradeIns === 'off') return refusal(403, 'TRADE_IN_COUNTRY_OFF', shop.country);
  const seller = request.trade_in_seller;
  if (!seller) return refusal(422, 'TRADE_IN_SELLER_REQUIRED');
  const problems = sellerProblems(seller, usedGoods, shop.today);
  if (!sellerIsComplete(problems)) return refusal(422, 'TRADE_IN_SELLER_INCOMPLETE', [...problems.missing, ...problems.invalid].join(','));
  const faulty = items.findIndex((item) => articleFault(db, establishmentId, item));
  if (faulty >= 0) return refusal(422, 'INVALID_TRADE_IN_ARTICLE', items[faulty]!.product_id, faulty + 1);
  const duplicate = firstDuplicateTradeIn(items.map((item) => ({ productId: item.product_id, serialNumber: item.serial_number ?? null, fnuciNumber: item.fnuci_number ?? null })));
  if (duplicate) return refusal(409, 'TRADE_IN_DUPLICATE_IN_TICKET', duplicate.field, duplicate.index + 1);
  const valueCents = items.reduce((sum, item) => sum + item.value_cents, 0);
  if (totalCents !== null && valueCents > totalCents) return refusal(422, 'TRADE_IN_EXCEEDS_TOTAL', `${valueCents} for ${totalCents}`);
  // The value is the cashier's to set; the trade-in payment is only ever that value.
  if (totalCents !== null && paid !== valueCents) return refusal(422, 'PAYMENT_METHOD_SERVER_ONLY', `trade_in pays ${valueCents}, not ${paid}`);
  return null;
}

/** The precheck's view: the refusal as a blocker the till shows against its object. */
export function tradeInBlockerOf(db: Db, establishmentId: string, request: TradeInRequest, now: Date): { trade_in_blocker?: { code: string; ordinal: number | null } | null } {
  if (!request.trade_ins?.length) return {};
  const found = tradeInRefusalOf(db, establishmentId, request, null, now);
  return { trade_in_blocker: found && { code: found.code, ordinal: found.ordinal } };
}

export function checkSaleTradeIns(db: Db, establishmentId: string, request: TradeInRequest, totalCents: number, now: Date): void {
  const found = tradeInRefusalOf(db, establishmentId, request, totalCents, now);
  if (found) throw refusalError(found);
}

export interface RecordedTradeIn {
  id: string;
  no: number;
  kind: string;
  brand: string | null;
  model: string | null;
  value_cents: number;
}

interface TradeInWriter {
  db: Db;
  establishmentId: string;
  terminalId: string;
  operatorUserId: string;
  now: Date;
}

function recordSeller(writer: TradeInWriter, saleId: string, seller: TradeInSellerWire): string {
  const id = orderedId();
  const text = (value: string | null | undefined) => value?.trim() || null;
  writer.db
    .prepare(`INSERT INTO trade_in_sellers (id, establishment_id, sale_id, seller_kind, full_name, address_line, postal_code, city, country_code, id_document_kind,
       id_document_number, id_document_issued_on, birth_date, birth_place, same_as_customer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`)
    .run(
      id, writer.establishmentId, saleId, seller.seller_kind, text(seller.full_name), text(seller.address_line), text(seller.postal_code), text(seller.city),
      seller.country_code ?? null, seller.id_document_kind ?? null, text(seller.id_document_number), seller.id_document_issued_on ?? null,
      seller.birth_date ?? null, text(seller.birth_place), seller.same_as_customer ? 1 : 0, writer.now.toISOString(),
    );
  return id;
}

/** The seller, one register entry per object under the shop's next numbers, and each object entering stock. */
export function recordSaleTradeIns(writer: TradeInWriter, saleId: string, request: TradeInRequest): RecordedTradeIn[] {
  const items = request.trade_ins ?? [];
  if (items.length === 0) return [];
  const { db, establishmentId } = writer;
  const at = writer.now.toISOString();
  const sellerId = recordSeller(writer, saleId, request.trade_in_seller!);
  const { last } = db.prepare('SELECT coalesce(max(register_no), 0) AS last FROM trade_ins WHERE establishment_id = ?').get(establishmentId) as { last: number };
  return items.map((item, position) => {
    const id = orderedId();
    const no = last + position + 1;
    db.prepare(`INSERT INTO trade_ins (id, establishment_id, register_no, sale_id, seller_id, position, product_id, variant_id, kind, brand, model, serial_number,
         fnuci_number, condition, value_cents, resale_price_cents, attributes, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`)
      .run(
        id, establishmentId, no, saleId, sellerId, position, item.product_id, item.variant_id ?? null, item.kind, item.brand || null, item.model || null,
        item.serial_number ?? null, item.fnuci_number ?? null, item.condition, item.value_cents, item.resale_price_cents,
        item.attributes ? JSON.stringify(item.attributes) : null, item.note || null, at,
      );
    const counted = db.prepare(item.variant_id ? 'SELECT stock_qty FROM product_variants WHERE id = ?' : 'SELECT stock_qty FROM products WHERE id = ?').get(item.variant_id ?? item.product_id) as { stock_qty: number | null };
    appendStockMovement(db, {
      establishmentId,
      productId: item.product_id,
      variantId: item.variant_id ?? null,
      quantityDelta: 1,
      reason: 'trade_in',
      source: 'trade_in',
      openTracking: counted.stock_qty === null,
      unitCostCents: item.value_cents,
      operatorUserId: writer.operatorUserId,
      terminalId: writer.terminalId,
      at,
    });
    return { id, no, kind: item.kind, brand: item.brand || null, model: item.model || null, value_cents: item.value_cents };
  });
}
