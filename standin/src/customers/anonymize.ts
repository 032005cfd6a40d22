// The right to erasure: a customer's personal fields are erased for good. Sales and invoices keep
// their frozen copy of what they named at the time, so nothing fiscal changes.

import { ApiError } from '../http/errors.ts';
import { route, type Route } from '../http/routes.ts';
import { findRecord, presentRecord, rewriteRecord } from '../resources/resource.ts';
import { CUSTOMER_FAMILY, type CustomerData } from './customers.ts';

/** What an anonymised record keeps: that it was a customer of this type, from this shop. */
export function anonymised(data: CustomerData & { origin_establishment_id?: string | null }) {
  return {
    status: 'anonymized' as const,
    ...(data.customer_type ? { customer_type: data.customer_type } : {}),
    ...(data.origin_establishment_id ? { origin_establishment_id: data.origin_establishment_id } : {}),
    tags: [],
  };
}

export const customerAnonymizeRoutes: Route[] = [
  route({
    method: 'POST',
    path: '/customers/:id/anonymize',
    access: 'session',
    handle(context) {
      const { services, session, params } = context;
      if (session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      const row = findRecord(services.db, CUSTOMER_FAMILY, session!.establishmentId, params.id!);
      if (!row) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', params.id);
      const data = JSON.parse(row.data) as CustomerData;
      if (data.status === 'anonymized') throw new ApiError(409, 'CUSTOMER_ANONYMIZED');
      rewriteRecord(services.db, row, anonymised(data), services.now().toISOString());
      return { body: presentRecord(findRecord(services.db, CUSTOMER_FAMILY, session!.establishmentId, row.id)!) };
    },
  }),
];
