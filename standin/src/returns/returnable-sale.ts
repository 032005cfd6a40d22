// A recorded sale as a return at the till reads it: what each line and pack may still give back,
// and the trade-in that paid part of it, from the service's own records only.

import { readReceiptScanCode, receiptNumber, refundLineShare } from '@tarvo/caisse-core';
import { customerOf } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { refundedOf, sealedRefundsOf } from '../refunds/refund-state.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import { saleUnitsByLine } from '../sales/sale-units.ts';
import { customerNameOf } from '../signatures/subjects.ts';
import { tradeInObjectsOf } from '../tradeIns/trade-in-returns.ts';

interface SoldLineRow {
  id: string;
  product_id: string | null;
  variant_id: string | null;
  product_name: string;
  variant_label: string | null;
  custom_label: string | null;
  quantity: number;
  unit_ttc_cents: number;
  vat_rate: number;
  line_ttc_cents: number;
  sale_pack_id: string | null;
  stored_value: number;
}

interface SaleHead {
  id: string;
  establishment_id: string;
  receipt_number: string;
  created_at: string;
  customer_id: string | null;
  total_ttc_cents: number;
  journal_entry_id: string | null;
}

/** What earlier refunds of the sale gave back, per line and pack, in all, and through the trade-in. */
function givenBackOf(db: Db, saleId: string) {
  const refunded = refundedOf(sealedRefundsOf(db, saleId));
  return { lineQuantities: refunded.lines, packQuantities: refunded.packs, refundedCents: refunded.cents, tradeInSharedCents: refunded.byMethod.get('trade_in_return') ?? 0 };
}

function tradeInOf(db: Db, sale: SaleHead, refundedCents: number, sharedCents: number) {
  const paid = db.prepare(`SELECT coalesce(sum(amount_cents), 0) AS cents FROM sale_payments WHERE sale_id = ? AND method = 'trade_in'`).get(sale.id) as { cents: number };
  if (paid.cents === 0) return null;
  return {
    paid_cents: paid.cents,
    sale_total_cents: sale.total_ttc_cents,
    shared_cents: sharedCents,
    refunded_cents: refundedCents,
    objects: tradeInObjectsOf(db, sale.id),
  };
}

/** Per line, its serialised units still out with the customer: neither returned nor taken back in trade. */
function outstandingUnitsByLine(db: Db, saleId: string): Map<string, { id: string; identifier: string }[]> {
  const byLine = new Map<string, { id: string; identifier: string }[]>();
  for (const [lineId, units] of saleUnitsByLine(db, saleId)) {
    byLine.set(lineId, units.filter((unit) => !unit.returned && !unit.traded_in).map((unit) => ({ id: unit.id, identifier: unit.identifier })));
  }
  return byLine;
}

/** The sale of this shop with what a return may still take of it. */
export function returnableSaleOf(db: Db, establishmentId: string, saleId: string) {
  const sale = db
    .prepare('SELECT id, establishment_id, receipt_number, created_at, customer_id, total_ttc_cents, journal_entry_id FROM sales WHERE id = ?')
    .get(saleId) as SaleHead | undefined;
  refuseForeign(db, establishmentId, sale?.establishment_id ?? null);
  return returnableOf(db, sale!);
}

/** The sale a journal entry of this shop sealed, as a return reads it. */
export function returnableSaleByEntry(db: Db, establishmentId: string, entryId: string) {
  const sale = db
    .prepare('SELECT id, establishment_id, receipt_number, created_at, customer_id, total_ttc_cents, journal_entry_id FROM sales WHERE journal_entry_id = ? AND establishment_id = ?')
    .get(entryId, establishmentId) as SaleHead | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND');
  return returnableOf(db, sale);
}

function returnableOf(db: Db, sale: SaleHead) {
  const currency = shopCurrency(db, sale.establishment_id);
  const given = givenBackOf(db, sale.id);
  const soldLines = db
    .prepare(
      `SELECT id, product_id, variant_id, product_name, variant_label, custom_label, quantity, unit_ttc_cents, vat_rate, line_ttc_cents, sale_pack_id, stored_value
         FROM sale_lines WHERE sale_id = ? ORDER BY position`,
    )
    .all(sale.id) as SoldLineRow[];
  const units = outstandingUnitsByLine(db, sale.id);
  const lines = soldLines.map((line) => {
    const returned = given.lineQuantities.get(line.id) ?? 0;
    // A gift card sold on the ticket is stored value: only the journal's refund takes it back.
    const refundable = line.stored_value === 1 ? 0 : line.quantity - returned;
    return {
      sale_line_id: line.id,
      product_id: line.product_id,
      variant_id: line.variant_id,
      product_name: line.custom_label ?? line.product_name,
      variant_label: line.variant_label,
      quantity: line.quantity,
      unit_ttc_cents: line.unit_ttc_cents,
      vat_rate: line.vat_rate,
      line_ttc_cents: line.line_ttc_cents,
      sale_pack_id: line.sale_pack_id,
      refunded_quantity: returned,
      refundable_quantity: refundable,
      refundable_ttc_cents: refundable > 0 ? refundLineShare(line.line_ttc_cents, line.quantity, returned, refundable, currency) : 0,
      units: units.get(line.id) ?? [],
    };
  });
  const packs = (
    db.prepare('SELECT id, pack_product_id, pack_name, quantity, total_ttc_cents FROM sale_packs WHERE sale_id = ? ORDER BY position').all(sale.id) as {
      id: string;
      pack_product_id: string;
      pack_name: string;
      quantity: number;
      total_ttc_cents: number;
    }[]
  ).map((pack) => ({
    sale_pack_id: pack.id,
    pack_product_id: pack.pack_product_id,
    name: pack.pack_name,
    quantity: pack.quantity,
    total_ttc_cents: pack.total_ttc_cents,
    refundable_quantity: pack.quantity - (given.packQuantities.get(pack.id) ?? 0),
  }));
  const customer = sale.customer_id ? customerOf(db, sale.establishment_id, sale.customer_id) : null;
  return {
    sale_id: sale.id,
    sale_entry_id: sale.journal_entry_id,
    receipt_number: sale.receipt_number,
    occurred_at: sale.created_at,
    customer: customer ? { id: customer.id, name: customerNameOf(customer) } : null,
    returnable: !soldLines.some((line) => line.stored_value === 1),
    refundable_total_cents: lines.reduce((sum, line) => sum + line.refundable_ttc_cents, 0),
    lines,
    packs,
    trade_in: tradeInOf(db, sale, given.refundedCents, given.tradeInSharedCents),
  };
}

/**
 * A sale of another shop is named as such only within the same company; anywhere else it does not
 * exist, so that no sale of a stranger's shop can be probed for.
 */
function refuseForeign(db: Db, establishmentId: string, owner: string | null): void {
  if (owner === establishmentId) return;
  if (owner !== null) {
    const same = db
      .prepare('SELECT 1 FROM establishments a JOIN establishments b ON a.company_id = b.company_id WHERE a.id = ? AND b.id = ?')
      .get(establishmentId, owner);
    if (same) throw new ApiError(409, 'TICKET_OTHER_SHOP');
  }
  throw new ApiError(404, 'TICKET_NOT_FOUND');
}

/**
 * The receipt a scanned or typed code names: the scan-back code at a receipt's foot, a receipt
 * number as the service gives it ("T-000042"), or as the scan-back code names it ("RCT-42").
 */
export function receiptOfCode(code: string): { licenceNumber: string | null; receiptNumber: string } {
  const typed = code.trim().toUpperCase();
  const number = /^(?:T|RCT)-(\d{1,12})$/.exec(typed)?.[1];
  if (number !== undefined && Number(number) > 0) return { licenceNumber: null, receiptNumber: receiptNumber(Number(number)) };
  const scanned = readReceiptScanCode(typed);
  if (!scanned) throw new ApiError(400, 'TICKET_CODE_INVALID');
  return { licenceNumber: scanned.licenceNumber, receiptNumber: receiptNumber(Number(scanned.receiptNumber.slice('RCT-'.length))) };
}

/** The sale a receipt code names, in the session's shop; a code of another till licence is another shop's. */
export function returnableSaleByCode(db: Db, establishmentId: string, licenceNumber: string, code: string) {
  const receipt = receiptOfCode(code);
  if (receipt.licenceNumber !== null && receipt.licenceNumber !== licenceNumber) {
    const other = db.prepare('SELECT id FROM establishments WHERE licence_number = ?').get(receipt.licenceNumber) as { id: string } | undefined;
    refuseForeign(db, establishmentId, other?.id ?? null);
  }
  const sale = db
    .prepare('SELECT id, establishment_id, receipt_number, created_at, customer_id, total_ttc_cents, journal_entry_id FROM sales WHERE establishment_id = ? AND receipt_number = ?')
    .get(establishmentId, receipt.receiptNumber) as SaleHead | undefined;
  if (!sale) throw new ApiError(404, 'TICKET_NOT_FOUND');
  return returnableOf(db, sale);
}
