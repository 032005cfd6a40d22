import { accountantEmailList, accountantEmailsRefusal, accountingExportFormatOf, type AccountantSettings } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';

// The shop's accountant: the mailboxes files are sent to and the software their entries are
// written for. Users who may e-mail documents read them to send; the owner alone changes them.

export function accountantSettingsOf(db: Db, establishmentId: string): AccountantSettings {
  const rows = db
    .prepare('SELECT address, undeliverable FROM accountant_addresses WHERE establishment_id = ? ORDER BY position')
    .all(establishmentId) as { address: string; undeliverable: number }[];
  const settings = db.prepare('SELECT software FROM accountant_settings WHERE establishment_id = ?').get(establishmentId) as { software: string | null } | undefined;
  return { addresses: rows.map((row) => ({ address: row.address, undeliverable: row.undeliverable === 1 })), software: settings?.software ?? null };
}

function readEmails(value: unknown): string[] {
  if (!Array.isArray(value) || !value.every((entry) => typeof entry === 'string')) throw new ApiError(400, 'INVALID_ACCOUNTANT_EMAILS');
  const emails = accountantEmailList(value);
  const refusal = accountantEmailsRefusal(emails);
  if (refusal) throw new ApiError(400, refusal);
  return emails;
}

/** The accountant's software is named by the accounting file format it reads, offered or still to come. */
function readSoftware(value: unknown): string | null {
  if (value === null) return null;
  if (typeof value !== 'string' || accountingExportFormatOf(value) === null) throw new ApiError(400, 'INVALID_ACCOUNTANT_SOFTWARE');
  return value;
}

interface SettingsChange {
  emails?: string[];
  software?: string | null;
}

function readChange(body: unknown): SettingsChange {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new ApiError(400, 'INVALID_ACCOUNTANT_EMAILS');
  const fields = body as Record<string, unknown>;
  const change: SettingsChange = {};
  if (fields.emails !== undefined) change.emails = readEmails(fields.emails);
  if (fields.software !== undefined) change.software = readSoftware(fields.software);
  if (change.emails === undefined && change.software === undefined) throw new ApiError(400, 'INVALID_ACCOUNTANT_EMAILS');
  return change;
}

/** A list sent again replaces the old one: a mailbox that bounced is tried anew. */
function saveChange(db: Db, establishmentId: string, change: SettingsChange): void {
  db.transaction(() => {
    if (change.emails) {
      db.prepare('DELETE FROM accountant_addresses WHERE establishment_id = ?').run(establishmentId);
      const insert = db.prepare('INSERT INTO accountant_addresses (establishment_id, position, address) VALUES (?, ?, ?)');
      change.emails.forEach((address, position) => insert.run(establishmentId, position, address));
    }
    if (change.software !== undefined) {
      db.prepare(
        'INSERT INTO accountant_settings (establishment_id, software) VALUES (?, ?) ON CONFLICT (establishment_id) DO UPDATE SET software = excluded.software',
      ).run(establishmentId, change.software);
    }
  })();
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

export const accountantSettingsRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/accountant',
    access: 'session',
    permission: 'can_email_documents',
    handle: (context) => ({ body: accountantSettingsOf(context.services.db, shopOf(context)) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/accountant',
    access: 'session',
    handle(context) {
      if (context.session!.role !== 'owner') throw new ApiError(403, 'OWNER_ROLE_REQUIRED');
      saveChange(context.services.db, shopOf(context), readChange(context.body));
      return { body: accountantSettingsOf(context.services.db, shopOf(context)) };
    },
  }),
  route({
    method: 'POST',
    path: '/testing/accountant/undeliverable',
    access: 'session',
    handle({ services, session, body }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const address = typeof (body as { address?: unknown } | undefined)?.address === 'string' ? (body as { address: string }).address.trim().toLowerCase() : '';
      const marked = services.db
        .prepare('UPDATE accountant_addresses SET undeliverable = 1 WHERE establishment_id = ? AND lower(address) = ?')
        .run(session!.establishmentId, address);
      if (marked.changes === 0) throw new ApiError(404, 'ACCOUNTANT_ADDRESS_NOT_FOUND');
      return { body: accountantSettingsOf(services.db, session!.establishmentId) };
    },
  }),
];
