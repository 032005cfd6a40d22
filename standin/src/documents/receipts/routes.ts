import { z } from 'zod';
import { PAPER_COLUMNS, paperFor, receiptLayout, type PrintRow } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { holdsPermission } from '../../http/permissions.ts';
import { route, type RouteContext } from '../../http/routes.ts';
import { receiptPage } from '../pdf/pages.ts';
import { writePdf } from '../pdf/writer.ts';
import { giftReceiptRows, holdsSomethingToGive } from './gift-receipt.ts';
import { saleOfShop, saleReceiptRecord, type SaleRow } from './sale-receipt.ts';

/** The paper a printed document is asked for, by its column count. */
export const columnsBody = z.object({
  columns: z.number({ message: 'COLUMNS_INVALID' }).refine((columns) => (PAPER_COLUMNS as readonly number[]).includes(columns), 'COLUMNS_INVALID'),
});

// Files are drawn on the widest paper, the one a receipt printer most often has.
const FILE_PAPER = paperFor(48);

/** A document of a sale: its rows for a paper, and what must hold before it can be given at all. */
interface SaleDocument {
  key: string;
  rows(db: Db, sale: SaleRow, paper: ReturnType<typeof paperFor>): PrintRow[];
  check?(db: Db, sale: SaleRow): void;
}

export const RECEIPT: SaleDocument = {
  key: 'receipt',
  rows: (db, sale, paper) => receiptLayout(saleReceiptRecord(db, sale), paper),
};

const GIFT_RECEIPT: SaleDocument = {
  key: 'gift-receipt',
  rows: (db, sale, paper) => giftReceiptRows(saleReceiptRecord(db, sale), paper),
  check(db, sale) {
    if (!holdsSomethingToGive(db, sale.id)) throw new ApiError(422, 'GIFT_RECEIPT_NOTHING_TO_GIVE');
  },
};

/**
 * The sale of the caller's shop, once the caller may have its documents and the document is
 * produced. Whoever sells prints them, and whoever reads the journal reprints them. A document the
 * service is still producing reads as not ready (the receipt file: as not there yet).
 */
export function saleForDocument(context: RouteContext<unknown>, saleId: string, document: SaleDocument, notReadyStatus = 409): SaleRow {
  const session = context.session!;
  if (!holdsPermission(session, 'can_sell') && !holdsPermission(session, 'can_view_journal')) throw new ApiError(403, 'PERMISSION_DENIED', 'can_sell');
  const { db, documentReadiness } = context.services;
  const sale = saleOfShop(db, session.establishmentId, saleId);
  document.check?.(db, sale);
  if (documentReadiness.stillProducing(`${document.key}:${sale.id}`)) throw new ApiError(notReadyStatus, 'DOCUMENT_PDF_NOT_READY');
  return sale;
}

export const pdfOf = (db: Db, sale: SaleRow, document: SaleDocument) => writePdf([receiptPage(document.rows(db, sale, FILE_PAPER), FILE_PAPER)], sale.receipt_number);

/** A training shop's receipt numbers print with their "ENT-"; the till may ask with either form. */
function saleIdByReceiptNumber(db: Db, establishmentId: string, asked: string): string {
  const shop = db.prepare('SELECT training_twin_of FROM establishments WHERE id = ?').get(establishmentId) as { training_twin_of: string | null };
  const stored = shop.training_twin_of && asked.startsWith('ENT-') ? asked.slice('ENT-'.length) : asked;
  const found = db.prepare('SELECT id FROM sales WHERE establishment_id = ? AND receipt_number = ?').get(establishmentId, stored) as { id: string } | undefined;
  if (!found) throw new ApiError(404, 'RECEIPT_NOT_FOUND');
  return found.id;
}

const printRoute = (path: string, document: SaleDocument) =>
  route({
    method: 'POST',
    path,
    access: 'session',
    // Printing a recorded sale's document changes nothing: a locked shop still hands it out.
    whileShopInactive: true,
    body: columnsBody,
    handle(context) {
      const sale = saleForDocument(context, context.params.id!, document);
      return { body: { rows: document.rows(context.services.db, sale, paperFor(context.body.columns)) } };
    },
  });

/** Receipts and gift receipts of a recorded sale: rows for the till's printer, or a PDF file. */
export const receiptRoutes = [
  printRoute('/sales/:id/receipt/print', RECEIPT),
  printRoute('/sales/:id/gift-receipt/print', GIFT_RECEIPT),
  route({
    method: 'GET',
    path: '/sales/receipt/:receiptNumber',
    access: 'session',
    handle(context) {
      const { db, documents } = context.services;
      const saleId = saleIdByReceiptNumber(db, context.session!.establishmentId, context.params.receiptNumber!);
      const sale = saleForDocument(context, saleId, RECEIPT, 404);
      return { body: { url: documents.publish({ bytes: pdfOf(db, sale, RECEIPT), contentType: 'application/pdf', fileName: `${sale.receipt_number}.pdf` }) } };
    },
  }),
  route({
    method: 'GET',
    path: '/sales/:id/gift-receipt/pdf',
    access: 'session',
    handle(context) {
      const sale = saleForDocument(context, context.params.id!, GIFT_RECEIPT);
      const bytes = pdfOf(context.services.db, sale, GIFT_RECEIPT);
      return {
        stream(response) {
          response.writeHead(200, {
            'Content-Type': 'application/pdf',
            'Content-Length': bytes.length,
            'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(`${sale.receipt_number}-cadeau.pdf`)}`,
            'X-Content-Type-Options': 'nosniff',
          });
          response.end(bytes);
        },
      };
    },
  }),
];
