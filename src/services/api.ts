import { apiBase } from './api-base.ts';
import { connectivity } from './connectivity.service.ts';
import { diagnostics } from './diagnostics.service.ts';
import { registerWasTakenOver } from './register-takeover.ts';
import { createEventSignal, createLatchedSignal } from './signals.ts';
import { storageKeys, currentToken, storedRegisterToken, storedSessionToken, storedTraining } from './stored-identity.ts';
import { claimsOf } from './token-claims.ts';
import { endTrainingFromService, trainingEnding } from './training-exit.ts';
import { writeStored } from './web-storage.ts';

export type SessionEndReason = 'expired' | 'account_gone';

/** Set once per session; reset by a new sign-in. */
export const sessionEnd = createLatchedSignal<SessionEndReason>();
/** Set once the service refused this till's version; never cleared within the page's life. */
export const updateRequired = createLatchedSignal<true>();
export const shopLocked = createEventSignal();
export const tokenRenewed = createEventSignal<string>();

export { subscribeTakenOver as subscribeRegisterTakenOver } from './register-takeover.ts';
export { markTrainingEnding } from './training-exit.ts';

const UNKNOWN_VERSION = '…';

const sessionEndCodes: Record<string, SessionEndReason> = {
  SESSION_EXPIRED: 'expired',
  Unauthorized: 'expired',
  '': 'expired',
  ACCOUNT_DISABLED: 'account_gone',
  ACCOUNT_NOT_FOUND: 'account_gone',
  ESTABLISHMENT_ACCESS_REVOKED: 'account_gone',
};

const trainingEndCodes = new Set([
  'TRAINING_SCOPE_MISMATCH',
  'TRAINING_SESSION_ENDED',
  'TRAINING_SESSION_EXPIRED',
  'TRAINING_DISABLED',
  'TRAINING_SUPERVISOR_REVOKED',
  'TRAINING_TWIN_RETIRED',
  'TRAINING_SWITCHED_OFF',
  'TRAINING_SHOP_INACTIVE',
]);

/** A path of the remote service as a full address. */
export function apiUrl(path: string): string {
  return `${apiBase}${path}`;
}

/** The `message` of an error body, or null when the body is not JSON or has no string message. */
export function messageOf(bodyText: string): string | null {
  try {
    const body = JSON.parse(bodyText) as { message?: unknown } | null;
    return typeof body?.message === 'string' ? body.message : null;
  } catch {
    return null;
  }
}

/** The code before the first colon, trimmed. */
export function codePrefix(message: string | null): string {
  return (message ?? '').split(':')[0]!.trim();
}

function bearerOf(headers: Headers): string | null {
  const match = /^Bearer (.+)$/.exec(headers.get('Authorization') ?? '');
  return match ? match[1]! : null;
}

function addedHeaders(): Record<string, string> {
  const added: Record<string, string> = {};
  const version = diagnostics.context()?.version ?? UNKNOWN_VERSION;
  if (version && version !== UNKNOWN_VERSION) added['X-Client-Version'] = version;
  const registerToken = storedRegisterToken();
  if (registerToken) {
    added['X-Register'] = registerToken;
    added['X-Client-Time'] = new Date().toISOString();
  }
  return added;
}

function withAddedHeaders(init: RequestInit | undefined, added: Record<string, string>): RequestInit | undefined {
  if (Object.keys(added).length === 0) return init;
  const headers = new Headers(init?.headers);
  for (const [name, value] of Object.entries(added)) headers.set(name, value);
  return { ...init, headers };
}

function adoptRenewedToken(response: Response, sentToken: string | null): void {
  const renewed = response.headers.get('X-Session-Token');
  if (!renewed || !sentToken || sentToken !== currentToken()) return;
  const fresh = claimsOf(renewed);
  const sent = claimsOf(sentToken);
  if (fresh.exp === undefined || fresh.exp * 1000 <= Date.now() || fresh.iat === undefined) return;
  if (sent.iat !== undefined && fresh.iat <= sent.iat) return;
  const training = storedTraining();
  const saved = training
    ? writeStored('session', storageKeys.training, JSON.stringify({ ...training, token: renewed }))
    : writeStored('session', storageKeys.sessionToken, renewed);
  if (saved) tokenRenewed.emit(renewed);
}

// Codes are compared on their prefix, so that a detail after the colon never hides them.
function checkTrainingEnd(status: number, code: string, sentToken: string | null): void {
  const training = storedTraining();
  if (trainingEnding.get() || !training || sentToken !== training.token) return;
  const ends =
    trainingEndCodes.has(code) || code === 'ESTABLISHMENT_INACTIVE' || (status === 401 && code in sessionEndCodes);
  if (ends) endTrainingFromService();
}

function checkSessionEnd(code: string, sentToken: string | null): void {
  if (storedTraining() || trainingEnding.get()) return;
  const token = currentToken();
  if (!token || sentToken !== token) return;
  const reason = sessionEndCodes[code];
  if (reason) sessionEnd.set(reason);
}

async function exchange(url: string, init?: RequestInit): Promise<Response> {
  const startedAt = Date.now();
  const sent = withAddedHeaders(init, addedHeaders());
  const sentHeaders = new Headers(sent?.headers);
  const sentToken = bearerOf(sentHeaders);
  const sentRegister = sentHeaders.get('X-Register');
  const method = sent?.method;

  let response: Response;
  try {
    response = await fetch(url, sent);
  } catch (error) {
    diagnostics.request(method, url, 0, Date.now() - startedAt);
    if (error instanceof TypeError) connectivity.reportFailure(startedAt);
    throw error;
  }
  connectivity.reportSuccess();

  const status = response.status;
  const bodyText = status >= 400 ? await response.clone().text().catch(() => '') : '';
  diagnostics.request(method, url, status, Date.now() - startedAt, bodyText || undefined);
  const message = status >= 400 ? messageOf(bodyText) : null;
  const code = codePrefix(message);

  if (status === 401 || status === 403) checkTrainingEnd(status, code, sentToken);
  if (status === 401) checkSessionEnd(code, sentToken);
  else adoptRenewedToken(response, sentToken);
  if (status === 426 && code === 'TILL_VERSION_UNSUPPORTED') updateRequired.set(true);
  if (status === 403 && code === 'ESTABLISHMENT_INACTIVE') shopLocked.emit();
  if (status === 409 && sentRegister && message === 'REGISTER_TAKEN_OVER' && storedRegisterToken() === sentRegister) {
    registerWasTakenOver();
  }
  return response;
}

/**
 * Every call to the remote service, by default. During training a request carrying the real
 * session token is refused before anything is sent.
 */
export async function apiFetch(url: string, init?: RequestInit): Promise<Response> {
  if (storedTraining()) {
    const realToken = storedSessionToken();
    if (realToken && new Headers(init?.headers).get('Authorization') === `Bearer ${realToken}`) {
      throw new Error('TRAINING_REAL_TOKEN_REFUSED');
    }
  }
  return exchange(url, init);
}

/** The shared exchange without the training guard: only for leaving a training session. */
export function apiFetchUnguarded(url: string, init?: RequestInit): Promise<Response> {
  return exchange(url, init);
}

/** A bare request for the signed file addresses the service hands out: no added header, no log. */
export function plainDownload(url: string): Promise<Response> {
  return fetch(url);
}

/** The error a caller raises for a signed file that did not come. */
export function signedFileError(response: Response): Error {
  return new Error(`SIGNED_FILE_HTTP_${response.status}`);
}
