// The chart of accounts: owners read and change it; the accounts are what the exports book on.

import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { requireOwner } from '../routes/terminals.ts';
import { chartOf, MAPPING_SECTIONS, writeSection, writeSettings, type MappingSection } from './chart.ts';

// Account numbers as accounting software takes them: letters and digits, no blanks or signs.
const ACCOUNT = /^[0-9A-Za-z]{1,32}$/;
const CONTROL = /\p{Cc}/u;

const text = (code: string, max: number) =>
  z
    .string({ message: code })
    .trim()
    .min(1, code)
    .max(max, code)
    .refine((value) => !CONTROL.test(value), code);
const account = (code: string) => z.string({ message: code }).trim().regex(ACCOUNT, code);

const settingsBody = z
  .object({
    journal_code: text('INVALID_JOURNAL_CODE', 16),
    journal_label: text('INVALID_JOURNAL_LABEL', 60),
    default_revenue_account: account('INVALID_DEFAULT_REVENUE_ACCOUNT'),
  })
  .strict();

const sectionBody = z
  .object({
    rows: z
      .array(
        z.object({
          key: z.string({ message: 'INVALID_ACCOUNTING_KEY' }),
          account: account('INVALID_ACCOUNTING_ACCOUNT'),
          label: z.string({ message: 'INVALID_ACCOUNTING_LABEL' }).trim().max(60, 'INVALID_ACCOUNTING_LABEL').nullish(),
        }),
        { message: 'INVALID_ACCOUNTING_ROWS' },
      )
      .max(500, 'INVALID_ACCOUNTING_ROWS'),
  })
  .strict();

function sectionOf(value: string | undefined): MappingSection {
  if (!(MAPPING_SECTIONS as readonly string[]).includes(value ?? '')) throw new ApiError(404, 'ACCOUNTING_SECTION_NOT_FOUND', value);
  return value as MappingSection;
}

export const accountingMappingRoutes = [
  route({
    method: 'GET',
    path: '/accounting/mapping',
    access: 'session',
    handle({ services, session }) {
      requireOwner(session!);
      return { body: chartOf(services.db, session!.establishmentId) };
    },
  }),
  route({
    method: 'PUT',
    path: '/accounting/mapping',
    access: 'session',
    body: settingsBody,
    handle({ services, session, body }) {
      requireOwner(session!);
      return { body: writeSettings(services.db, session!.establishmentId, body) };
    },
  }),
  route({
    method: 'PUT',
    path: '/accounting/mapping/:section',
    access: 'session',
    body: sectionBody,
    handle({ services, session, params, body }) {
      requireOwner(session!);
      const section = sectionOf(params.section);
      const shop = session!.establishmentId;
      const known = new Set(chartOf(services.db, shop)[section].map((row) => row.key));
      const rows = [...new Map(body.rows.map((row) => [row.key, row])).values()];
      const unknown = rows.find((row) => !known.has(row.key));
      if (unknown) throw new ApiError(400, 'UNKNOWN_ACCOUNTING_KEY', unknown.key);
      services.db.transaction(() => writeSection(services.db, shop, section, rows.map((row) => ({ key: row.key, account: row.account, label: row.label || null }))))();
      return { body: chartOf(services.db, shop) };
    },
  }),
];
