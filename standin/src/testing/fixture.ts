import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createApp, type App } from '../app.ts';
import { settingsFromEnvironment, type StandinSettings } from '../config.ts';
import { openDatabase, type Db } from '../db/database.ts';
import type { Route } from '../http/routes.ts';
import { hashPassword } from '../security/passwords.ts';
import { issueRegisterToken } from '../security/register-tokens.ts';
import { loadOrCreateSigningKey } from '../security/signing-key.ts';
import { signSessionToken, type SessionClaims } from '../security/tokens.ts';
import { routeTable } from '../routes/table.ts';
import { seedRentalOrders } from '../rental/orders.ts';
import { seedGiftCardArticle } from '../storedValue/sale-gift-cards.ts';

/**
 * Tests that are not about hashing hash with a small scrypt cost: a code check costs a few hundred
 * microseconds instead of tens of milliseconds, which a loaded machine multiplies. The hashing tests
 * use the real cost.
 */
export const TEST_HASH_COST = 1024;

export interface TestShop {
  establishmentId: string;
  ownerId: string;
  /** Rental orders to take deposits for: the first two have a reservation, the third none. */
  rentalOrderIds: string[];
}

/** A JSON body as tests read it. */
export type Json = Record<string, any>;

export interface JsonCall {
  /** GET without a body, POST with one, unless given. */
  method?: string;
  body?: unknown;
  /** Defaults to the owner's token. */
  token?: string;
  /** A till's register token, sent as the till sends it. */
  register?: string;
}

/** A real stand-in on a loopback port over a fresh data folder, for tests. */
export interface RunningStandin {
  url: string;
  db: Db;
  app: App;
  signingKey: Buffer;
  settings: StandinSettings;
  shop: TestShop;
  /** A signed token; claims default to the shop's owner, valid for an hour. */
  token(claims?: Partial<SessionClaims>): string;
  addUser(role: 'owner' | 'operator', permissions?: Record<string, boolean>): string;
  addRegister(label?: string): { id: string; token: string };
  /**
   * An article of the shop written straight into its table: a consumable at 20 % VAT with no stock
   * count, but for the columns given, made at `createdAt` (now unless given). Answers its id.
   */
  addArticle(columns?: Record<string, string | number | null>, createdAt?: string): string;
  /** A new till of the shop with its drawer opened on `floatCents`: its register and the session's id. */
  openTill(floatCents?: number): Promise<{ id: string; token: string; sessionId: string }>;
  /** Another shop of the same company, run by the same owner: its id, for a token of it. */
  addOwnedShop(): string;
  request(path: string, init?: RequestInit & { token?: string }): Promise<Response>;
  /** A call to a JSON endpoint: its status and its body (`{}` when empty). */
  call(path: string, init?: JsonCall): Promise<[number, Json]>;
  close(): Promise<void>;
}

export async function startStandin(
  options: { settings?: Partial<StandinSettings>; routes?: readonly Route[]; now?: () => Date } = {},
): Promise<RunningStandin> {
  const dataDir = mkdtempSync(join(tmpdir(), 'standin-test-'));
  const settings = {
    ...settingsFromEnvironment({}),
    dataDir,
    port: 0,
    documentStorePort: 0,
    passwordHashCost: TEST_HASH_COST,
    ...options.settings,
  };
  const signingKey = loadOrCreateSigningKey(dataDir);
  const db = openDatabase(join(dataDir, 'standin.sqlite'));
  const app = createApp(db, { settings, signingKey, now: options.now, routes: [...routeTable, ...(options.routes ?? [])], log: () => {} });
  const server: Server = createServer(app.handler);
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  await app.services.documents.listen(settings.documentStorePort, '127.0.0.1');
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  const at = new Date().toISOString();
  const companyId = randomUUID();
  const establishmentId = randomUUID();
  db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(companyId, 'Test SAS', at);
  // A trading shop: it went live when it was made.
  db.prepare(
    `INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, went_live_at, created_at)
     VALUES (?, ?, 'Boutique test', 'EUR', 'fr', 'FR', ?, ?)`,
  ).run(establishmentId, companyId, at, at);

  function addUser(role: 'owner' | 'operator', permissions: Record<string, boolean> = {}): string {
    const id = randomUUID();
    db.prepare('INSERT INTO users (id, email, first_name, last_name, password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
      id,
      `${id}@test.invalid`,
      'Test',
      role,
      hashPassword('secret-password', settings.passwordHashCost),
      at,
    );
    db.prepare('INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, ?, ?)').run(
      id,
      establishmentId,
      role,
      JSON.stringify(permissions),
    );
    return id;
  }
  const ownerId = addUser('owner');
  const rentalOrderIds = seedRentalOrders(db, establishmentId, at);
  seedGiftCardArticle(db, establishmentId, at);

  const token = (claims: Partial<SessionClaims> = {}) => {
    const now = Math.floor(Date.now() / 1000);
    return signSessionToken(signingKey, {
      sub: ownerId,
      establishmentId,
      email: `${claims.sub ?? ownerId}@test.invalid`,
      iat: now,
      exp: now + 3600,
      ...claims,
    });
  };

  const request = (path: string, init: RequestInit & { token?: string } = {}) => {
    const { token: bearer, ...rest } = init;
    const headers = new Headers(rest.headers);
    if (bearer) headers.set('Authorization', `Bearer ${bearer}`);
    if (rest.body !== undefined && !headers.has('Content-Type')) headers.set('Content-Type', 'application/json');
    return fetch(`${url}${path}`, { ...rest, headers });
  };

  const call = async (path: string, init: JsonCall = {}): Promise<[number, Json]> => {
    const reply = await request(path, {
      method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
      token: init.token ?? token(),
      headers: init.register ? { 'X-Register': init.register } : {},
      ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
    });
    const text = await reply.text();
    return [reply.status, text ? (JSON.parse(text) as Json) : {}];
  };

  function addRegister(label = 'Caisse 1') {
    const id = randomUUID();
    db.prepare('INSERT INTO registers (id, establishment_id, label, created_at) VALUES (?, ?, ?, ?)').run(id, establishmentId, label, at);
    return { id, token: issueRegisterToken(db, id, new Date()) };
  }

  return {
    url,
    db,
    app,
    signingKey,
    settings,
    shop: { establishmentId, ownerId, rentalOrderIds },
    token,
    addUser,
    addArticle(columns = {}, createdAt = new Date().toISOString()) {
      const row = {
        id: randomUUID(), establishment_id: establishmentId, type: 'consumable', name: 'Article', price_cents: 1000, vat_rate: 20, stock_qty: null,
        created_at: createdAt, updated_at: createdAt, ...columns,
      };
      const names = Object.keys(row);
      db.prepare(`INSERT INTO products (${names.join(', ')}) VALUES (${names.map(() => '?').join(', ')})`).run(...Object.values(row));
      return row.id as string;
    },
    addOwnedShop() {
      const id = randomUUID();
      db.prepare(
        `INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at)
         SELECT ?, company_id, 'Autre', currency, locale, legal_country_code, created_at FROM establishments WHERE id = ?`,
      ).run(id, establishmentId);
      db.prepare("INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, 'owner', '{}')").run(ownerId, id);
      return id;
    },
    addRegister,
    async openTill(floatCents = 0) {
      const till = addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
      const [status, session] = await call('/sessions/open', { body: { opening_float_cents: floatCents }, register: till.token });
      if (status !== 201) throw new Error(`the till did not open: ${status} ${JSON.stringify(session)}`);
      return { ...till, sessionId: session.id as string };
    },
    request,
    call,
    async close() {
      app.close();
      await app.services.documents.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      db.close();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** A database in a folder of its own holding one shop, for tests below the routes; `close` removes both. */
export function openShopDatabase(): { db: Db; shop: string; close(): void } {
  const dir = mkdtempSync(join(tmpdir(), 'standin-db-test-'));
  const db = openDatabase(join(dir, 'standin.sqlite'));
  const shop = randomUUID();
  const company = randomUUID();
  db.prepare("INSERT INTO companies (id, name, created_at) VALUES (?, 'Test', '2026-01-01')").run(company);
  db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES (?, ?, 'Shop', 'EUR', 'fr', 'FR', '2026-01-01')").run(shop, company);
  return {
    db,
    shop,
    close() {
      db.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
