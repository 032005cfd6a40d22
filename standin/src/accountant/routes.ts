import { ACCOUNTANT_MESSAGE_LIMIT } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { queueSend } from '../mail/outbox.ts';
import { accountantMail } from './accountant-mail.ts';
import { accountantSettingsOf, accountantSettingsRoutes } from './settings.ts';
import { ACCOUNTANT_FILE_LIMITS, stagedFileOf, stageStored, stageStoredBody, stageUpload, type StagedFileRow } from './staging.ts';

// Files sent to the accountant: staged (uploaded, or named among the documents the service keeps),
// previewed, then sent once to every mailbox of the accountant that still receives mail.

const sendRight = { access: 'session' as const, permission: 'can_email_documents' as const };

/** The user's note, trimmed; none when absent or blank. */
function readMessage(body: unknown): string {
  if (body === undefined) return '';
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new ApiError(400, 'INVALID_ACCOUNTANT_MESSAGE');
  const { message } = body as { message?: unknown };
  if (message === undefined || message === null) return '';
  if (typeof message !== 'string') throw new ApiError(400, 'INVALID_ACCOUNTANT_MESSAGE');
  const trimmed = message.trim();
  if (trimmed.length > ACCOUNTANT_MESSAGE_LIMIT) throw new ApiError(400, 'ACCOUNTANT_MESSAGE_TOO_LONG');
  return trimmed;
}

function linkOf(context: RouteContext<unknown>, file: StagedFileRow): string | null {
  if (file.delivery !== 'link') return null;
  const lifetimeSeconds = Math.max(1, Math.floor((Date.parse(file.link_expires_at!) - context.services.now().getTime()) / 1000));
  const content = Buffer.from(file.content);
  return context.services.documents.publish({ bytes: () => content, contentType: 'application/octet-stream', fileName: file.file_name }, lifetimeSeconds);
}

function send(context: RouteContext<unknown>) {
  const session = context.session!;
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_EMAIL');
  const message = readMessage(context.body);
  const { db, now } = context.services;
  const file = stagedFileOf(context);
  const recipients = accountantSettingsOf(db, file.establishment_id)
    .addresses.filter((address) => !address.undeliverable)
    .map((address) => address.address);
  if (recipients.length === 0) throw new ApiError(422, 'ACCOUNTANT_NO_DELIVERABLE_ADDRESS');
  const mail = accountantMail(db, file, message, linkOf(context, file));
  const document = { establishmentId: file.establishment_id, kind: 'accountant_send' as const, id: file.id };
  db.transaction(() => {
    for (const recipient of recipients) queueSend(db, now(), document, { recipient, ...mail });
    // Sent once: the bytes are no longer kept.
    db.prepare("UPDATE accountant_staged_files SET sent_at = ?, content = x'' WHERE id = ?").run(now().toISOString(), file.id);
  })();
  return { body: { sent_to: recipients } };
}

export const accountantRoutes = [
  ...accountantSettingsRoutes,
  route({ ...sendRight, method: 'POST', path: '/accountant-sends/stage', upload: { limitBytes: ACCOUNTANT_FILE_LIMITS.maxBytes + 64 * 1024 }, handle: stageUpload }),
  route({ ...sendRight, method: 'POST', path: '/accountant-sends/stage-stored', body: stageStoredBody, handle: stageStored }),
  route({
    ...sendRight,
    method: 'POST',
    path: '/accountant-sends/:id/preview',
    handle(context) {
      const message = readMessage(context.body);
      return { body: accountantMail(context.services.db, stagedFileOf(context), message, null) };
    },
  }),
  route({ ...sendRight, method: 'POST', path: '/accountant-sends/:id/send', handle: send }),
];
