import { customerDisplayBodySchema, type CustomerDisplayBody } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

const TEXTS = ['welcome_line_1', 'welcome_line_2', 'thanks_message', 'review_url', 'review_caption'] as const;
const SWITCHES = ['offer_self_entry', 'offer_language_menu', 'offer_receipt_email', 'offer_receipt_qr'] as const;

export type CustomerDisplayRecord = Record<(typeof TEXTS)[number], string | null> & Record<(typeof SWITCHES)[number], boolean>;

/** The shop's stored record, or every text empty and every offer on. */
export function customerDisplayRecordOf(db: Db, establishmentId: string): CustomerDisplayRecord {
  const row = db.prepare(`SELECT ${[...TEXTS, ...SWITCHES].join(', ')} FROM customer_display_settings WHERE establishment_id = ?`).get(establishmentId) as
    | Record<string, string | number | null>
    | undefined;
  const record = {} as Record<string, string | boolean | null>;
  for (const field of TEXTS) record[field] = (row?.[field] as string | null | undefined) ?? null;
  for (const field of SWITCHES) record[field] = row ? row[field] === 1 : true;
  return record as CustomerDisplayRecord;
}

export const customerDisplayRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/customer-display',
    access: 'session',
    handle: ({ services, session }) => ({ body: customerDisplayRecordOf(services.db, session!.establishmentId) }),
  }),
  route<CustomerDisplayBody>({
    method: 'PUT',
    path: '/establishments/me/customer-display',
    access: 'session',
    body: customerDisplayBodySchema,
    handle: ({ services, session, body }) => {
      if (session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      const fields = [...TEXTS, ...SWITCHES];
      const values = [...TEXTS.map((field) => body[field]), ...SWITCHES.map((field) => (body[field] ? 1 : 0))];
      services.db
        .prepare(
          `INSERT INTO customer_display_settings (establishment_id, ${fields.join(', ')}, updated_at)
           VALUES (?, ${fields.map(() => '?').join(', ')}, ?)
           ON CONFLICT (establishment_id) DO UPDATE SET ${fields.map((field) => `${field} = excluded.${field}`).join(', ')}, updated_at = excluded.updated_at`,
        )
        .run(session!.establishmentId, ...values, services.now().toISOString());
      return { body: customerDisplayRecordOf(services.db, session!.establishmentId) };
    },
  }),
];
