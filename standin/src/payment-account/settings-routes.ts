import { createHash, randomInt } from 'node:crypto';
import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { putReader, readersOf, setDefaultReader, type ReaderView } from '../terminal/scripted-terminal.ts';
import { accountOf, completeOnboarding, issueOnboardingToken, linkAccount, requireAccount, shopAddressOf } from './account.ts';

// The codes a reader shows to be paired: three short words joined by hyphens.
const REGISTRATION_CODE = /^[a-z0-9]{2,16}(-[a-z0-9]{2,16}){2}$/;
const LABEL_MAX = 60;

const label = z.string({ error: 'INVALID_READER_LABEL' }).trim().min(1, { error: 'INVALID_READER_LABEL' }).max(LABEL_MAX, { error: 'INVALID_READER_LABEL' });
const pairBody = z.strictObject({ registration_code: z.string({ error: 'INVALID_REGISTRATION_CODE' }).trim().toLowerCase().regex(REGISTRATION_CODE, { error: 'INVALID_REGISTRATION_CODE' }), label: label.optional() });
const renameBody = z.strictObject({ label });
const thisTillBody = z.strictObject({ reader_id: z.string({ error: 'READER_NOT_FOUND' }).min(1, { error: 'READER_NOT_FOUND' }).max(100, { error: 'READER_NOT_FOUND' }).nullable() });

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

/** The terminal's settings are the owner's, outside training. */
function ownerOf(context: RouteContext<unknown>): string {
  const session = context.session!;
  if (session.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_CARD_PAYMENT');
  return session.establishmentId;
}

function tillOf(context: RouteContext<unknown>): string {
  if (!context.register) throw new ApiError(409, 'NO_REGISTER');
  return context.register.id;
}

const shopReaders = (context: RouteContext<unknown>): ReaderView[] =>
  readersOf(context.services.db, shopOf(context), context.register?.id ?? '', context.services.now());

function readerOf(context: RouteContext<unknown>, id: string): ReaderView {
  const reader = shopReaders(context).find((candidate) => candidate.id === id);
  if (!reader) throw new ApiError(404, 'READER_NOT_FOUND');
  return reader;
}

function configuration(context: RouteContext<unknown>) {
  const db = context.services.db;
  const establishmentId = shopOf(context);
  const account = accountOf(db, establishmentId);
  return {
    account: account ? { stripe_account_id: account.account_id, charges_enabled: account.charges_enabled === 1 } : null,
    location: account?.location_id ? { id: account.location_id } : null,
    shop_address: shopAddressOf(db, establishmentId),
    reader_count: shopReaders(context).length,
  };
}

/** The onboarding page's address: on this very stand-in, at the address the till reached it by. */
function onboardingUrl(context: RouteContext<unknown>, token: string): string {
  const { localAddress, localPort } = context.request.socket;
  const host = localAddress?.includes(':') ? `[${localAddress}]` : localAddress;
  return `http://${host}:${localPort}/caisse/settings/stripe/onboarding/${token}`;
}

/** The terminal's settings: the payment account, its location, the shop's readers and this till's own. */
export const paymentSettingsRoutes: Route[] = [
  route({ method: 'GET', path: '/caisse/settings/stripe', access: 'session', handle: (context) => (ownerOf(context), { body: configuration(context) }) }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/test-connection',
    access: 'session',
    handle(context) {
      const account = requireAccount(context.services.db, ownerOf(context));
      return { body: { ok: true, account_id: account.account_id, charges_enabled: account.charges_enabled === 1 } };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/location',
    access: 'session',
    handle(context) {
      const establishmentId = ownerOf(context);
      const db = context.services.db;
      const account = requireAccount(db, establishmentId);
      if (!shopAddressOf(db, establishmentId).complete) throw new ApiError(409, 'SHOP_ADDRESS_INCOMPLETE');
      if (!account.location_id) db.prepare('UPDATE payment_accounts SET location_id = ? WHERE establishment_id = ?').run(`tml_${account.account_id.slice(5)}`, establishmentId);
      return { body: configuration(context) };
    },
  }),
  route({ method: 'GET', path: '/caisse/settings/stripe/readers', access: 'session', handle: (context) => (ownerOf(context), { body: shopReaders(context) }) }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/readers',
    access: 'session',
    body: pairBody,
    handle(context) {
      const establishmentId = ownerOf(context);
      const db = context.services.db;
      if (!requireAccount(db, establishmentId).location_id) throw new ApiError(409, 'LOCATION_REQUIRED');
      const id = `tmr_${createHash('sha256').update(context.body.registration_code).digest('hex').slice(0, 16)}`;
      if (db.prepare('SELECT 1 FROM card_readers WHERE id = ?').get(id)) throw new ApiError(409, 'READER_ALREADY_PAIRED');
      const count = shopReaders(context).length;
      putReader(db, establishmentId, { id, label: context.body.label ?? `Lecteur ${count + 1}`, compatible: true, status: 'online', busy: false }, context.services.now());
      return { status: 201, body: readerOf(context, id) };
    },
  }),
  route({
    method: 'PATCH',
    path: '/caisse/settings/stripe/readers/:id',
    access: 'session',
    body: renameBody,
    handle(context) {
      ownerOf(context);
      const reader = readerOf(context, context.params.id!);
      context.services.db.prepare('UPDATE card_readers SET label = ? WHERE id = ?').run(context.body.label, reader.id);
      return { body: readerOf(context, reader.id) };
    },
  }),
  route({
    method: 'DELETE',
    path: '/caisse/settings/stripe/readers/:id',
    access: 'session',
    handle(context) {
      ownerOf(context);
      const db = context.services.db;
      const reader = readerOf(context, context.params.id!);
      if (reader.busy) throw new ApiError(409, 'READER_BUSY');
      // Payments keep the reader they went through: a reader that took some stays on record.
      if (db.prepare('SELECT 1 FROM card_payments WHERE reader_id = ? LIMIT 1').get(reader.id)) throw new ApiError(409, 'READER_HAS_PAYMENTS');
      db.prepare('DELETE FROM card_reader_defaults WHERE reader_id = ?').run(reader.id);
      db.prepare('DELETE FROM card_readers WHERE id = ?').run(reader.id);
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/readers/:id/test',
    access: 'session',
    handle(context) {
      ownerOf(context);
      const db = context.services.db;
      const reader = shopReaders(context).find((candidate) => candidate.id === context.params.id);
      // A reader that does not resolve fails every later check.
      if (!reader) return { body: { resolves: false, compatible: false, attached_to_shop: false, online: false, idle: false, code_displayed: false, code: null } };
      const reachable = reader.compatible && reader.status === 'online' && !reader.busy;
      const code = reachable ? String(randomInt(1000, 10000)) : null;
      if (code) db.prepare('INSERT INTO card_reader_codes (reader_id, code) VALUES (?, ?) ON CONFLICT (reader_id) DO UPDATE SET code = excluded.code').run(reader.id, code);
      return {
        body: { resolves: true, compatible: reader.compatible, attached_to_shop: true, online: reader.status === 'online', idle: !reader.busy, code_displayed: code !== null, code },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/readers/:id/test/clear',
    access: 'session',
    handle(context) {
      ownerOf(context);
      const reader = readerOf(context, context.params.id!);
      context.services.db.prepare('DELETE FROM card_reader_codes WHERE reader_id = ?').run(reader.id);
      return { status: 204 };
    },
  }),
  route({
    method: 'PUT',
    path: '/caisse/settings/stripe/this-till-reader',
    access: 'session',
    body: thisTillBody,
    handle(context) {
      ownerOf(context);
      const registerId = tillOf(context);
      const readerId = context.body.reader_id === null ? null : readerOf(context, context.body.reader_id).id;
      setDefaultReader(context.services.db, registerId, readerId);
      return { body: shopReaders(context) };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/account-status',
    access: 'session',
    handle(context) {
      const account = accountOf(context.services.db, ownerOf(context));
      return {
        body: {
          linked: account !== null,
          account_id: account?.account_id ?? null,
          charges_enabled: account?.charges_enabled === 1,
          details_submitted: account?.details_submitted === 1,
          billing_customer_missing: account?.billing_customer_missing === 1,
        },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/settings/stripe/onboarding-link',
    access: 'session',
    handle(context) {
      const establishmentId = ownerOf(context);
      linkAccount(context.services.db, establishmentId, context.services.now());
      return { body: { url: onboardingUrl(context, issueOnboardingToken(context.services.db, establishmentId)) } };
    },
  }),
  // The provider's onboarding, played by the stand-in: opening the link completes it, once.
  route({
    method: 'GET',
    path: '/caisse/settings/stripe/onboarding/:token',
    access: 'public',
    handle(context) {
      const done = completeOnboarding(context.services.db, context.params.token!);
      const text = done ? 'Compte de paiement prêt : revenez à la caisse.' : 'Lien d’inscription expiré ou déjà utilisé.';
      return {
        stream(response) {
          const bytes = Buffer.from(`<!doctype html><meta charset="utf-8"><title>Tarvo</title><p>${text}</p>`, 'utf8');
          response.writeHead(done ? 200 : 410, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': bytes.length });
          response.end(bytes);
        },
      };
    },
  }),
];
