import { z } from 'zod';
import { tillOf } from '../cash/sessions.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { saleRecordOf } from './sale-record.ts';
import { correctSaleUnits, sellableUnitsOf } from './sale-units.ts';

const id = z.string({ message: 'ENGRAVING_CORRECTION_FAILED' }).min(1, 'ENGRAVING_CORRECTION_FAILED').max(100, 'ENGRAVING_CORRECTION_FAILED');
const correctionsSchema = z.object({
  corrections: z.array(z.object({ sale_line_unit_id: id, tracked_item_id: id }), { message: 'ENGRAVING_CORRECTION_FAILED' }).min(1, 'ENGRAVING_CORRECTION_FAILED').max(50, 'ENGRAVING_CORRECTION_FAILED'),
});

export const saleUnitRoutes = [
  route({
    method: 'GET',
    path: '/tracked-items/sellable',
    access: 'session',
    permission: 'can_sell',
    handle({ services, session, query }) {
      const productId = query.get('product_id');
      if (!productId) throw new ApiError(400, 'PRODUCT_REQUIRED');
      return { body: sellableUnitsOf(services.db, session!.establishmentId, productId, query.get('variant_id') || null) };
    },
  }),
  route({
    method: 'POST',
    path: '/sales/:id/units',
    access: 'session',
    permission: 'can_sell',
    body: correctionsSchema,
    handle(context) {
      const { services, session, params, body } = context;
      const shop = session!.establishmentId;
      const terminalId = tillOf(context);
      services.db.transaction(() =>
        correctSaleUnits(services.db, { establishmentId: shop, terminalId, operatorUserId: session!.userId, at: services.now().toISOString() }, params.id!, body.corrections),
      )();
      context.changed('stock.changed');
      return { body: saleRecordOf(services.db, shop, params.id!, services.now(), services.documents) };
    },
  }),
];
