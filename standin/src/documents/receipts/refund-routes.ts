// A refund's receipt: rows for the till's printer, or the signed address of its PDF.

import { paperFor } from '@tarvo/caisse-core';
import { ApiError } from '../../http/errors.ts';
import { holdsPermission } from '../../http/permissions.ts';
import { route, type RouteContext } from '../../http/routes.ts';
import { receiptPage } from '../pdf/pages.ts';
import { writePdf } from '../pdf/writer.ts';
import { refundOfShop, refundReceiptRows } from './refund-receipt.ts';
import { columnsBody } from './routes.ts';

/** Whoever refunds or sells prints the refund's receipt, and whoever reads the journal reprints it. */
function refundForDocument(context: RouteContext<unknown>) {
  const session = context.session!;
  if (!(['can_sell', 'can_refund', 'can_view_journal'] as const).some((right) => holdsPermission(session, right))) throw new ApiError(403, 'PERMISSION_DENIED', 'can_view_journal');
  return refundOfShop(context.services.db, session.establishmentId, context.params.id!);
}

export const refundReceiptRoutes = [
  route({
    method: 'POST',
    path: '/refunds/:id/receipt/print',
    access: 'session',
    whileShopInactive: true,
    body: columnsBody,
    handle(context) {
      const refund = refundForDocument(context);
      return { body: { rows: refundReceiptRows(context.services.db, refund, paperFor(context.body.columns)) } };
    },
  }),
  route({
    method: 'GET',
    path: '/refunds/:id/receipt',
    access: 'session',
    whileShopInactive: true,
    handle(context) {
      const refund = refundForDocument(context);
      const { db, documents } = context.services;
      const paper = paperFor(48);
      const number = refund.payload.refund_receipt_number;
      const bytes = writePdf([receiptPage(refundReceiptRows(db, refund, paper), paper)], number);
      return { body: { url: documents.publish({ bytes, contentType: 'application/pdf', fileName: `${number}.pdf` }) } };
    },
  }),
];
