// The VAT number service, played by rule where the real service asks the EU's: a number whose
// check digits hold is valid, one whose digits are all 9 stands for the service being down, any
// other is invalid. Every answer is kept, so a sale can name the check it relies on.

import { splitVatNumber, vatNumberPassesCheck, type SplitVatNumber, type VatCheck, type VatCheckStatus } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { shopCountryOf } from './shop-vat.ts';

/** More checks than this in the window, per shop, is a burst the service refuses. */
const BURST_LIMIT = 10;
const BURST_WINDOW_MS = 60_000;

function statusOf(number: SplitVatNumber): VatCheckStatus {
  if (/^9+$/.test(number.number)) return 'unavailable';
  return vatNumberPassesCheck(number) ? 'valid' : 'invalid';
}

export function vatCheckOf(db: Db, establishmentId: string, id: string): VatCheck | null {
  return (
    (db.prepare('SELECT id, status, consulted_at, country_code, vat_number FROM vat_checks WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as
      | VatCheck
      | undefined) ?? null
  );
}

const checkBody = z.object({
  vat_number: z.string({ message: 'INVALID_VAT_NUMBER' }).max(60, 'INVALID_VAT_NUMBER'),
  country_code: z.string({ message: 'INVALID_COUNTRY_CODE' }).trim().toUpperCase().regex(/^[A-Z]{2}$/, 'INVALID_COUNTRY_CODE').nullish(),
});

export const vatCheckRoutes = [
  route({
    method: 'POST',
    path: '/vat-checks',
    access: 'session',
    permission: 'can_exempt_vat',
    body: checkBody,
    handle({ services, session, body }) {
      const { db } = services;
      const shop = session!.establishmentId;
      const number = splitVatNumber(body.vat_number, body.country_code ?? shopCountryOf(db, shop));
      if (!number) throw new ApiError(422, 'INVALID_VAT_NUMBER');
      const now = services.now();
      const since = new Date(now.getTime() - BURST_WINDOW_MS).toISOString();
      const recent = db.prepare('SELECT count(*) AS n FROM vat_checks WHERE establishment_id = ? AND consulted_at > ?').get(shop, since) as { n: number };
      if (recent.n >= BURST_LIMIT) throw new ApiError(429, 'VAT_CHECK_RATE_LIMITED');
      const check: VatCheck = { id: orderedId(), status: statusOf(number), consulted_at: now.toISOString(), country_code: number.country, vat_number: number.number };
      db.prepare('INSERT INTO vat_checks (id, establishment_id, country_code, vat_number, status, consulted_at) VALUES (?, ?, ?, ?, ?, ?)').run(
        check.id, shop, check.country_code, check.vat_number, check.status, check.consulted_at,
      );
      return { status: 201, body: check };
    },
  }),
];
