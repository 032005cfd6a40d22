import type { IncomingMessage, RequestListener, ServerResponse } from 'node:http';
import type { StandinSettings } from './config.ts';
import type { Db } from './db/database.ts';
import { authenticateSession, bearerToken, identifyRegister } from './http/authentication.ts';
import { parseJson, readBody, readRawBody, validate } from './http/body.ts';
import { checkClientVersion } from './http/client-version.ts';
import { applyCors } from './http/cors.ts';
import { ApiError } from './http/errors.ts';
import { parseMultipart } from './http/multipart.ts';
import { fingerprint, idempotencyKeyOf, storeAnswer, storedAnswer } from './http/idempotency.ts';
import { requirePermission } from './http/permissions.ts';
import { compileRoutes } from './http/router.ts';
import type { Reply, Route, RouteContext, Services, Session } from './http/routes.ts';
import { DocumentReadiness } from './documents/readiness.ts';
import { DocumentStore } from './documents/store.ts';
import { RealtimeHub, type ChangeKind } from './realtime/hub.ts';
import { routeTable } from './routes/table.ts';

export interface AppOptions {
  settings: StandinSettings;
  signingKey: Buffer;
  now?: () => Date;
  routes?: readonly Route[];
  log?: (line: string) => void;
}

export interface App {
  handler: RequestListener;
  services: Services;
  close(): void;
}

function headerValue(request: IncomingMessage, name: string): string | undefined {
  const value = request.headers[name];
  return Array.isArray(value) ? value[0] : value;
}

function sendJson(response: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}): void {
  const text = body === undefined ? '' : JSON.stringify(body);
  response.writeHead(status, {
    ...headers,
    ...(text ? { 'Content-Type': 'application/json; charset=utf-8' } : {}),
    'Content-Length': Buffer.byteLength(text),
  });
  response.end(text);
}

/** Builds the stand-in's request handler over an open database; listening is the caller's business. */
export function createApp(db: Db, options: AppOptions): App {
  const now = options.now ?? (() => new Date());
  let arrivals = 0;
  const services: Services = {
    db,
    hub: new RealtimeHub(() => now().getTime()),
    settings: options.settings,
    signingKey: options.signingKey,
    now,
    documents: new DocumentStore(now, options.settings.documentLinkSeconds, options.settings.allowedOrigins),
    documentReadiness: new DocumentReadiness(options.settings.documentNotReadyRequests),
    arrivals: () => arrivals,
  };
  const match = compileRoutes(options.routes ?? routeTable);
  const log = options.log ?? ((line: string) => console.error(line));

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    if (applyCors(request, response, services.settings.allowedOrigins)) return;
    const arrival = ++arrivals;
    // Prefixed rather than resolved, so that a path such as `//host/x` stays a path.
    const url = new URL(`http://standin.invalid${request.url ?? '/'}`);
    const found = match(request.method ?? 'GET', url.pathname);
    if (!found.route) {
      throw found.pathKnown ? new ApiError(405, 'METHOD_NOT_ALLOWED') : new ApiError(404, 'NOT_FOUND', url.pathname);
    }
    const route = found.route;

    const responseHeaders: Record<string, string> = {};
    let session: Session | null = null;
    let shopActive = true;
    let register = null;
    if (route.access === 'session') {
      const authenticated = authenticateSession(services, request);
      session = authenticated.session;
      shopActive = authenticated.shopActive;
      if (authenticated.renewedToken) responseHeaders['X-Session-Token'] = authenticated.renewedToken;
      register = identifyRegister(services, headerValue(request, 'x-register'));
      if (register && register.establishmentId !== session.registerShopId) register = null;
    } else if (route.access === 'register') {
      register = identifyRegister(services, bearerToken(request) ?? undefined);
      if (!register) throw new ApiError(401, 'REGISTER_TOKEN_INVALID');
    }
    const establishmentId = session?.establishmentId ?? register?.establishmentId;

    let rawBody = '';
    let parsed: unknown;
    if (route.upload) {
      parsed = parseMultipart(headerValue(request, 'content-type'), await readRawBody(request, route.upload.limitBytes));
    } else {
      rawBody = route.method === 'GET' || route.method === 'DELETE' ? '' : await readBody(request, services.settings.bodyLimitBytes);
      parsed = parseJson(rawBody);
    }

    // A request already answered under its key gets that answer again whatever changed since (the
    // shop locked, a right withdrawn, the till's version refused): its sale is recorded, and a
    // retry must learn so. Only a new key goes on to the other checks.
    let idempotency: { key: string; print: string } | null = null;
    const keying: Exclude<Route['idempotent'], boolean | undefined> | null = route.idempotent === true ? {} : route.idempotent || null;
    if (keying && !(keying.optional && (parsed as Record<string, unknown> | undefined)?.[keying.keyField ?? 'idempotency_key'] == null)) {
      if (!establishmentId) throw new Error(`idempotent route ${route.path} has no shop to scope its keys`);
      idempotency = { key: idempotencyKeyOf(parsed, keying.keyField), print: fingerprint(route.method, url.pathname, register?.id ?? null, parsed) };
      const earlier = storedAnswer(db, establishmentId, idempotency.key, idempotency.print, keying.reusedCode);
      if (earlier) {
        sendJson(response, earlier.status, earlier.body, responseHeaders);
        return;
      }
    }

    if (!route.anyClientVersion) checkClientVersion(headerValue(request, 'x-client-version'), services.settings.minimumClientVersion);
    if (session) {
      if (!shopActive && !(route.whileShopInactive ?? route.method === 'GET')) throw new ApiError(403, 'ESTABLISHMENT_INACTIVE');
      if (route.permission) requirePermission(session, route.permission);
    }
    const body = route.body && !route.upload ? validate(route.body, parsed) : parsed;
    const changes = new Set<ChangeKind>();
    const context: RouteContext = {
      services,
      request,
      params: found.params,
      query: url.searchParams,
      body,
      session,
      register,
      changed: (kind) => changes.add(kind),
      arrival,
    };

    let reply: Reply;
    if (idempotency) {
      const { key, print } = idempotency;
      reply = db.transaction((): Reply => {
        const fresh = route.handle(context);
        if ('stream' in fresh) throw new Error(`idempotent route ${route.path} cannot stream`);
        const status = fresh.status ?? 200;
        // A refusal answered without throwing (its transaction keeps what it did) leaves the key free for a retry.
        if (status < 400) storeAnswer(db, establishmentId!, key, print, { status, body: 'repeatBody' in fresh ? fresh.repeatBody : fresh.body }, now());
        return fresh;
      })();
    } else {
      reply = route.method === 'GET' ? route.handle(context) : db.transaction(() => route.handle(context))();
    }

    if (establishmentId) {
      for (const kind of changes) {
        services.hub.publish({ v: 1, kind, establishmentId, ...(register ? { terminalId: register.id } : {}) });
      }
    }
    if ('stream' in reply) {
      reply.stream(response);
      return;
    }
    sendJson(response, reply.status ?? 200, reply.body, { ...responseHeaders, ...reply.headers });
  }

  const handler: RequestListener = (request, response) => {
    handle(request, response).catch((error: unknown) => {
      if (response.headersSent) {
        response.destroy();
        return;
      }
      if (error instanceof ApiError) {
        sendJson(response, error.status, error.body());
        return;
      }
      log(`standin: ${request.method} ${(request.url ?? '').split('?')[0]} failed: ${error instanceof Error ? error.stack : String(error)}`);
      sendJson(response, 500, { message: 'INTERNAL_ERROR' });
    });
  };

  return {
    handler,
    services,
    close: () => {
      services.hub.closeAll();
      void services.documents.close();
    },
  };
}
