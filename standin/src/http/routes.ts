import type { IncomingMessage, ServerResponse } from 'node:http';
import type { ZodType } from 'zod';
import type { Db } from '../db/database.ts';
import type { RealtimeHub, ChangeKind } from '../realtime/hub.ts';
import type { StandinSettings } from '../config.ts';
import type { DocumentReadiness } from '../documents/readiness.ts';
import type { DocumentStore } from '../documents/store.ts';
import type { PermissionFlag } from './permissions.ts';

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** Who may call a route: anyone, a signed-in user (bearer session token), or a till (bearer register token). */
export type Access = 'public' | 'session' | 'register';

export interface Session {
  userId: string;
  establishmentId: string;
  email: string;
  role: 'owner' | 'operator';
  permissions: Partial<Record<PermissionFlag, boolean>>;
  /** Set for a training token: the session works in the shop's twin. */
  trainingSessionId?: string;
  /** The shop whose registers the session uses: the real one, for a training session too. */
  registerShopId: string;
}

export interface RegisterIdentity {
  id: string;
  establishmentId: string;
  label: string;
}

/** What the app shares with every handler. */
export interface Services {
  db: Db;
  hub: RealtimeHub;
  settings: StandinSettings;
  signingKey: Buffer;
  now(): Date;
  /** Signed addresses of the files documents are handed out as. */
  documents: DocumentStore;
  documentReadiness: DocumentReadiness;
  /** How many requests have reached the service so far: a write that commits while a later arrival waits tells it so. */
  arrivals(): number;
}

export interface RouteContext<Body = unknown> {
  services: Services;
  request: IncomingMessage;
  params: Record<string, string>;
  query: URLSearchParams;
  body: Body;
  /** Set on `session` routes. */
  session: Session | null;
  /** The till that sent `X-Register` (or the bearer of a `register` route), when it is a current one. */
  register: RegisterIdentity | null;
  /** Change kinds this request made; they reach the realtime stream once the write has committed. */
  changed(kind: ChangeKind): void;
  /** The request's place in the order requests reached the service (see `Services.arrivals`). */
  arrival: number;
}

export type Reply =
  // `repeatBody` is what a repeat of an idempotent request answers, when it must not hold all the first did (a code handed over once).
  | { status?: number; body?: unknown; headers?: Record<string, string>; repeatBody?: unknown }
  | { stream(response: ServerResponse): void };

export interface Route<Body = unknown> {
  method: Method;
  path: string;
  access: Access;
  /** Operators need this flag; owners may do everything. */
  permission?: PermissionFlag;
  body?: ZodType<Body>;
  /** A multipart form of at most this many bytes: the handler gets its fields and files (`Upload`). */
  upload?: { limitBytes: number };
  /**
   * The body carries `idempotency_key` (or the named field): a repeat answers the first answer.
   * `optional` lets a request go without a key (then nothing is kept); `reusedCode` is the refusal
   * of a used key sent with another request. Only answers below 400 are kept.
   */
  idempotent?: boolean | { keyField?: string; optional?: boolean; reusedCode?: string };
  /** Whether the route still answers while the shop is locked; reads do by default, writes do not. */
  whileShopInactive?: boolean;
  /** Answers tills of any version: a till refused for its version still reaches its update. */
  anyClientVersion?: boolean;
  handle(context: RouteContext<Body>): Reply;
}

/** Lets a table of routes with different body types stay one typed array. */
export function route<Body>(definition: Route<Body>): Route {
  return definition as unknown as Route;
}
