import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { route } from '../http/routes.ts';
import { requireOwner } from '../routes/terminals.ts';

export interface CashSettings {
  default_float_cents: number;
  blind_count_enabled: boolean;
  cash_variance_reason_threshold_cents: number;
}

const DEFAULTS: CashSettings = { default_float_cents: 0, blind_count_enabled: false, cash_variance_reason_threshold_cents: 0 };

export function readCashSettings(db: Db, establishmentId: string): CashSettings {
  const row = db.prepare('SELECT * FROM cash_settings WHERE establishment_id = ?').get(establishmentId) as
    | { default_float_cents: number; blind_count_enabled: number; cash_variance_reason_threshold_cents: number }
    | undefined;
  if (!row) return DEFAULTS;
  return {
    default_float_cents: row.default_float_cents,
    blind_count_enabled: row.blind_count_enabled === 1,
    cash_variance_reason_threshold_cents: row.cash_variance_reason_threshold_cents,
  };
}

const update = z
  .object({
    default_float_cents: z.number({ message: 'INVALID_DEFAULT_FLOAT' }).int('INVALID_DEFAULT_FLOAT').min(0, 'INVALID_DEFAULT_FLOAT'),
    blind_count_enabled: z.boolean({ message: 'INVALID_BLIND_COUNT' }),
    cash_variance_reason_threshold_cents: z
      .number({ message: 'INVALID_VARIANCE_THRESHOLD' })
      .int('INVALID_VARIANCE_THRESHOLD')
      .min(0, 'INVALID_VARIANCE_THRESHOLD'),
  })
  .partial();

/** The shop's cash settings: every signed-in till reads them, the owner changes them. */
export const cashSettingsRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/cash',
    access: 'session',
    handle: ({ services, session }) => ({ body: readCashSettings(services.db, session!.establishmentId) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/cash',
    access: 'session',
    body: update,
    handle({ services, session, body, changed }) {
      requireOwner(session!);
      const next = { ...readCashSettings(services.db, session!.establishmentId), ...body };
      services.db
        .prepare(
          `INSERT INTO cash_settings (establishment_id, default_float_cents, blind_count_enabled, cash_variance_reason_threshold_cents)
           VALUES (?, ?, ?, ?)
           ON CONFLICT (establishment_id) DO UPDATE SET default_float_cents = excluded.default_float_cents,
             blind_count_enabled = excluded.blind_count_enabled,
             cash_variance_reason_threshold_cents = excluded.cash_variance_reason_threshold_cents`,
        )
        .run(session!.establishmentId, next.default_float_cents, next.blind_count_enabled ? 1 : 0, next.cash_variance_reason_threshold_cents);
      changed('establishment.changed');
      // The blind count and the reason threshold are read with the current session.
      changed('session.changed');
      return { body: next };
    },
  }),
];
