// The returns a till takes back: reading a sale to return, by its id or by its receipt's code.

import { route } from '../http/routes.ts';
import { licenceNumberOf } from '../routes/identity.ts';
import { returnableSaleByCode, returnableSaleOf } from './returnable-sale.ts';

export const returnRoutes = [
  route({
    method: 'GET',
    path: '/returns/sale/:id',
    access: 'session',
    permission: 'can_refund',
    handle: ({ services, session, params }) => ({ body: returnableSaleOf(services.db, session!.establishmentId, params.id!) }),
  }),
  route({
    method: 'GET',
    path: '/returns/ticket/:code',
    access: 'session',
    permission: 'can_refund',
    handle({ services, session, params }) {
      const shop = session!.establishmentId;
      return { body: returnableSaleByCode(services.db, shop, licenceNumberOf(services.db, shop), params.code!) };
    },
  }),
];
