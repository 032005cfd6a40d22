// The journal's refunds of a sale: what it can still give back, recording a refund, and putting
// its units back in stock.

import { journalRefundRequestSchema } from '@tarvo/caisse-core';
import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import { KeptRefusal, recordRefund } from './record-refund.ts';
import { refundableLinesOf, saleByEntry, type SealedRefund, type SealedRefundPayload } from './refund-state.ts';
import { refundWriterOf } from './refund-writer.ts';
import { restockRefund } from './restock.ts';
import type { Db } from '../db/database.ts';

/** A refund of the shop by its entry's id. */
function refundByEntry(db: Db, establishmentId: string, entryId: string): SealedRefund {
  const row = db
    .prepare('SELECT e.id, e.occurred_at, e.payload FROM sale_refunds r JOIN journal_entries e ON e.id = r.journal_entry_id WHERE r.journal_entry_id = ? AND r.establishment_id = ?')
    .get(entryId, establishmentId) as { id: string; occurred_at: string; payload: string } | undefined;
  if (!row) throw new ApiError(404, 'REFUND_NOT_FOUND', entryId);
  return { entryId: row.id, occurredAt: row.occurred_at, payload: JSON.parse(row.payload) as SealedRefundPayload };
}

const restockBody = z.object({
  units: z.number({ message: 'INVALID_RESTOCK_UNITS' }).int('INVALID_RESTOCK_UNITS').min(1, 'INVALID_RESTOCK_UNITS').max(99_999, 'INVALID_RESTOCK_UNITS'),
});

export const refundRoutes = [
  route({
    method: 'GET',
    path: '/sale/:saleEntryId/refundable-lines',
    access: 'session',
    permission: 'can_refund',
    handle({ services, session, params }) {
      const shop = session!.establishmentId;
      return { body: refundableLinesOf(services.db, saleByEntry(services.db, shop, params.saleEntryId!), shopCurrency(services.db, shop)) };
    },
  }),
  route({
    method: 'POST',
    path: '/sale/:saleEntryId/refund',
    access: 'session',
    permission: 'can_refund',
    idempotent: { optional: true, reusedCode: 'CARD_REFUND_KEY_REUSED' },
    body: journalRefundRequestSchema,
    handle(context) {
      const { services, session, params, body } = context;
      const { db } = services;
      const shop = session!.establishmentId;
      const sale = saleByEntry(db, shop, params.saleEntryId!);
      try {
        const recorded = recordRefund(refundWriterOf(context, services.now()), sale, body);
        context.changed('session.changed');
        if (recorded.reply.credit_note || recorded.reply.settlement.legs.some((leg) => leg.method === 'stored_value_restore')) context.changed('stored_value.changed');
        return { status: 201, body: recorded.reply, repeatBody: recorded.repeat };
      } catch (error) {
        // The card provider's answers stay recorded under the key; nothing else was written.
        if (error instanceof KeptRefusal) return { status: error.error.status, body: error.error.body() };
        throw error;
      }
    },
  }),
  route({
    method: 'POST',
    path: '/sale/refund/:refundEntryId/restock',
    access: 'session',
    permission: 'can_refund',
    body: restockBody,
    handle(context) {
      const { services, session, params, body } = context;
      const shop = session!.establishmentId;
      const refund = refundByEntry(services.db, shop, params.refundEntryId!);
      const restocked = restockRefund(
        { db: services.db, establishmentId: shop, terminalId: context.register?.id ?? null, operatorUserId: session!.userId, at: services.now().toISOString() },
        refund,
        body.units,
      );
      if (restocked.stock_movement_ids.length > 0) context.changed('stock.changed');
      return { body: restocked };
    },
  }),
];
