// The shop's invoicing settings: whether the rental platform e-invoices its company customers, and
// whether a sale is invoiced on its own once recorded. Tills read them; owners write them.

import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { pathShopOf } from '../http/permissions.ts';
import { route } from '../http/routes.ts';

export interface InvoicingSettings {
  e_invoicing_active: boolean;
  auto_invoice: boolean;
}

export function invoicingSettingsOf(db: Db, establishmentId: string): InvoicingSettings {
  const row = db.prepare('SELECT e_invoicing_active, auto_invoice FROM invoice_settings WHERE establishment_id = ?').get(establishmentId) as
    | { e_invoicing_active: number; auto_invoice: number }
    | undefined;
  return { e_invoicing_active: row?.e_invoicing_active === 1, auto_invoice: row?.auto_invoice === 1 };
}

const settingsBody = z.strictObject(
  {
    e_invoicing_active: z.boolean({ message: 'INVALID_INVOICING_SETTINGS' }).optional(),
    auto_invoice: z.boolean({ message: 'INVALID_INVOICING_SETTINGS' }).optional(),
  },
  { message: 'INVALID_INVOICING_SETTINGS' },
);

const PATH = '/establishments/:establishment/invoicing-settings';

export const invoicingSettingsRoutes = [
  route({
    method: 'GET',
    path: PATH,
    access: 'session',
    handle: (context) => ({ body: invoicingSettingsOf(context.services.db, pathShopOf(context)) }),
  }),
  route({
    method: 'PUT',
    path: PATH,
    access: 'session',
    body: settingsBody,
    handle(context) {
      const establishmentId = pathShopOf(context);
      if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      const next = { ...invoicingSettingsOf(context.services.db, establishmentId), ...context.body };
      context.services.db
        .prepare(
          `INSERT INTO invoice_settings (establishment_id, e_invoicing_active, auto_invoice, updated_at) VALUES (?, ?, ?, ?)
           ON CONFLICT (establishment_id) DO UPDATE SET e_invoicing_active = excluded.e_invoicing_active, auto_invoice = excluded.auto_invoice, updated_at = excluded.updated_at`,
        )
        .run(establishmentId, next.e_invoicing_active ? 1 : 0, next.auto_invoice ? 1 : 0, context.services.now().toISOString());
      return { body: next };
    },
  }),
];
