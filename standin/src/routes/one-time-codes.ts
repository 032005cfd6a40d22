import { foldClaimCode, LANGUAGE_CODES } from '@tarvo/caisse-core';
import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import { issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Reply, type Services } from '../http/routes.ts';
import { hashPassword } from '../security/passwords.ts';
import { hashSecret, newCode, secretMatches } from '../security/secrets.ts';
import { requireOwner } from './terminals.ts';
import { activeShopsOf, userByEmail, userById, type UserRow } from './accounts.ts';
import { sendMail, sentMails } from './outbox.ts';

type Purpose = 'invitation' | 'password_reset';

const LIFETIME_MS: Record<Purpose, number> = { invitation: 7 * 24 * 3600_000, password_reset: 3600_000 };
const FAILURES_ALLOWED = 5;
const CODES: Record<Purpose, { invalid: string; locked: string }> = {
  invitation: { invalid: 'INVITATION_INVALID', locked: 'INVITATION_LOCKED' },
  password_reset: { invalid: 'PASSWORD_RESET_INVALID', locked: 'PASSWORD_RESET_LOCKED' },
};
const MIN_PASSWORD = 8;

const email = z.string({ message: 'EMAIL_REQUIRED' }).trim().min(1, 'EMAIL_REQUIRED').max(320, 'EMAIL_INVALID');
const code = z.string({ message: 'CODE_REQUIRED' }).min(1, 'CODE_REQUIRED').max(20, 'CODE_INVALID');
const password = z.string({ message: 'WEAK_PASSWORD' }).max(1024, 'PASSWORD_INVALID');
const locale = z.enum(LANGUAGE_CODES, { message: 'LOCALE_INVALID' });

interface CodeRow {
  email: string;
  establishment_id: string | null;
  code_hash: string;
  expires_at: string;
  failures: number;
  used_at: string | null;
}

/** Characters as people count them, not bytes. */
const isStrong = (text: string) => [...text].length >= MIN_PASSWORD;

function issueCode(services: Services, purpose: Purpose, to: string, establishmentId: string | null): void {
  const fresh = newCode();
  const expiresAt = new Date(services.now().getTime() + LIFETIME_MS[purpose]).toISOString();
  services.db
    .prepare(
      `INSERT OR REPLACE INTO one_time_codes (purpose, email, establishment_id, code_hash, expires_at, failures, used_at)
       VALUES (?, ?, ?, ?, ?, 0, NULL)`,
    )
    .run(purpose, to, establishmentId, hashSecret(fresh), expiresAt);
  sendMail(services, { to, purpose, code: fresh });
}

type Checked = { ok: true; row: CodeRow } | { ok: false; reply: Reply };

/** Checks a typed code; a wrong one is counted (committed with the refusal) until the code locks. */
function checkCode(services: Services, purpose: Purpose, to: string, typed: string): Checked {
  const row = services.db.prepare('SELECT * FROM one_time_codes WHERE purpose = ? AND email = ?').get(purpose, to) as CodeRow | undefined;
  const refuse = (status: number, message: string): Checked => ({ ok: false, reply: { status, body: { message } } });
  if (!row || row.used_at || Date.parse(row.expires_at) <= services.now().getTime()) return refuse(400, CODES[purpose].invalid);
  if (row.failures >= FAILURES_ALLOWED) return refuse(429, CODES[purpose].locked);
  if (!secretMatches(foldClaimCode(typed), row.code_hash)) {
    services.db.prepare('UPDATE one_time_codes SET failures = failures + 1 WHERE purpose = ? AND email = ?').run(purpose, to);
    return refuse(400, CODES[purpose].invalid);
  }
  return { ok: true, row };
}

function spend(services: Services, purpose: Purpose, to: string): void {
  services.db.prepare('UPDATE one_time_codes SET used_at = ? WHERE purpose = ? AND email = ?').run(services.now().toISOString(), purpose, to);
}

function shopName(services: Services, id: string | null): string | null {
  if (!id) return null;
  return (services.db.prepare('SELECT name FROM establishments WHERE id = ?').get(id) as { name: string } | undefined)?.name ?? null;
}

function tokenReply(services: Services, user: UserRow, establishmentId: string): Reply {
  return {
    body: { access_token: issueSessionToken(services, { userId: user.id, establishmentId, email: user.email }), locale: user.locale },
  };
}

const invitationAccept = z.object({
  email,
  code,
  first_name: z.string({ message: 'FIRST_NAME_REQUIRED' }).trim().max(80, 'FIRST_NAME_TOO_LONG').optional(),
  last_name: z.string({ message: 'LAST_NAME_INVALID' }).trim().max(80, 'LAST_NAME_TOO_LONG').optional(),
  password: password.optional(),
  locale: locale.optional(),
});

/** First sign-in from an invitation, password reset, and the test routes that read sent codes. */
export const oneTimeCodeRoutes = [
  route({
    method: 'POST',
    path: '/auth/invitations/verify',
    access: 'public',
    body: z.object({ email, code }),
    handle({ services, body }) {
      const checked = checkCode(services, 'invitation', body.email, body.code);
      if (!checked.ok) return checked.reply;
      const user = userByEmail(services, body.email)!;
      return {
        body: {
          email: user.email,
          first_name: user.first_name,
          last_name: user.last_name,
          establishment_name: shopName(services, checked.row.establishment_id),
          has_password: user.password_hash !== null,
        },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/auth/invitations/accept',
    access: 'public',
    body: invitationAccept,
    handle({ services, body }) {
      const checked = checkCode(services, 'invitation', body.email, body.code);
      if (!checked.ok) return checked.reply;
      const user = userByEmail(services, body.email)!;
      if (user.password_hash === null) {
        if (!body.first_name) throw new ApiError(400, 'FIRST_NAME_REQUIRED');
        if (!body.password || !isStrong(body.password)) throw new ApiError(400, 'WEAK_PASSWORD');
        services.db
          .prepare('UPDATE users SET first_name = ?, last_name = ?, password_hash = ?, locale = ? WHERE id = ?')
          .run(body.first_name, body.last_name ?? '', hashPassword(body.password, services.settings.passwordHashCost), body.locale ?? user.locale, user.id);
      }
      const shop = checked.row.establishment_id!;
      services.db.prepare("UPDATE memberships SET status = 'active' WHERE user_id = ? AND establishment_id = ?").run(user.id, shop);
      spend(services, 'invitation', body.email);
      return tokenReply(services, userById(services, user.id)!, shop);
    },
  }),
  route({
    method: 'POST',
    path: '/auth/password-reset/request',
    access: 'public',
    body: z.object({ email }),
    handle({ services, body }) {
      // The same answer whether or not the address has an account.
      const user = userByEmail(services, body.email);
      if (user && user.status === 'active' && user.password_hash !== null) issueCode(services, 'password_reset', user.email, null);
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/auth/password-reset/verify',
    access: 'public',
    body: z.object({ email, code }),
    handle({ services, body }) {
      const checked = checkCode(services, 'password_reset', body.email, body.code);
      if (!checked.ok) return checked.reply;
      const user = userByEmail(services, body.email)!;
      const shops = activeShopsOf(services, user.id);
      return { body: { first_name: user.first_name, establishment_name: shops[0]?.name ?? null, email: user.email } };
    },
  }),
  route({
    method: 'POST',
    path: '/auth/password-reset/confirm',
    access: 'public',
    body: z.object({ email, code, password }),
    handle({ services, body }) {
      if (!isStrong(body.password)) throw new ApiError(400, 'WEAK_PASSWORD');
      const checked = checkCode(services, 'password_reset', body.email, body.code);
      if (!checked.ok) return checked.reply;
      const user = userByEmail(services, body.email)!;
      const shops = activeShopsOf(services, user.id);
      if (shops.length === 0) throw new ApiError(403, 'NOT_MEMBER_OF_ESTABLISHMENT');
      services.db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hashPassword(body.password, services.settings.passwordHashCost), user.id);
      spend(services, 'password_reset', body.email);
      return tokenReply(services, user, shops[0]!.id);
    },
  }),
  route({
    method: 'POST',
    path: '/testing/invitations',
    access: 'session',
    body: z.object({ email, first_name: z.string().max(80).optional(), role: z.enum(['owner', 'operator']).optional() }),
    handle({ services, session, body }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      requireOwner(session!);
      let user = userByEmail(services, body.email);
      if (!user) {
        services.db
          .prepare('INSERT INTO users (id, email, first_name, last_name, created_at) VALUES (?, ?, ?, ?, ?)')
          .run(randomUUID(), body.email, body.first_name ?? '', '', services.now().toISOString());
        user = userByEmail(services, body.email)!;
      }
      services.db
        .prepare("INSERT OR IGNORE INTO memberships (user_id, establishment_id, role, status) VALUES (?, ?, ?, 'invited')")
        .run(user.id, session!.establishmentId, body.role ?? 'operator');
      issueCode(services, 'invitation', user.email, session!.establishmentId);
      return { status: 201 };
    },
  }),
  route({
    method: 'GET',
    path: '/testing/outbox',
    access: 'public',
    handle({ services, query }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const to = query.get('to');
      return { body: sentMails(services).filter((mail) => !to || mail.to.toLowerCase() === to.toLowerCase()) };
    },
  }),
];
