// The chart of accounts: owners read and change it; the accounts are what the exports book on.

import { ACCOUNTING_MAPPING_SECTIONS, accountingSectionBody, accountingSettingsBody } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { requireOwner } from '../routes/terminals.ts';
import { chartOf, writeSection, writeSettings, type MappingSection } from './chart.ts';

function sectionOf(value: string | undefined): MappingSection {
  if (!(ACCOUNTING_MAPPING_SECTIONS as readonly string[]).includes(value ?? '')) throw new ApiError(404, 'ACCOUNTING_SECTION_NOT_FOUND', value);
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
    body: accountingSettingsBody,
    handle({ services, session, body }) {
      requireOwner(session!);
      return { body: writeSettings(services.db, session!.establishmentId, body) };
    },
  }),
  route({
    method: 'PUT',
    path: '/accounting/mapping/:section',
    access: 'session',
    body: accountingSectionBody,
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
