import { errorFromResponse } from '../errors/service-error.ts';
import { apiFetch, apiFetchUnguarded, apiUrl } from './api.ts';
import { currentToken } from './stored-identity.ts';

export interface CallOptions {
  method?: 'GET' | 'POST' | 'PATCH' | 'PUT' | 'DELETE';
  body?: unknown;
  /** The bearer: the current token by default, none with null. */
  bearer?: string | null;
  timeoutMs?: number;
  /** Headers of the exchange itself (a conditional request's `If-None-Match`). */
  headers?: Record<string, string>;
  /** Only for leaving training, whose call carries the real token. */
  unguarded?: boolean;
}

/** A failure of the network or the time-out, as opposed to an answer of the service. */
export class UnreachableError extends Error {
  constructor(override readonly cause: unknown) {
    super(cause instanceof Error && cause.name === 'AbortError' ? 'TIMEOUT' : 'NETWORK');
    this.name = 'UnreachableError';
  }
}

/** A non-2xx answer: the body's message (as every error table reads it) and the status. */
export class ServiceAnswerError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly body: Record<string, unknown>,
  ) {
    super(message);
    this.name = 'ServiceAnswerError';
  }
}

async function answerError(response: Response): Promise<ServiceAnswerError> {
  const text = await response.clone().text().catch(() => '');
  let body: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed === 'object' && parsed !== null) body = parsed as Record<string, unknown>;
  } catch {
    // Not JSON: the message falls back to the text or the status.
  }
  return new ServiceAnswerError(response.status, (await errorFromResponse(response)).message, body);
}

/** Raised as ServiceAnswerError for a non-2xx answer; resolves to the JSON body, or undefined when empty. */
export async function callService<T>(path: string, options: CallOptions = {}): Promise<T> {
  return (await callServiceAnswer<T>(path, options)).body;
}

/** As `callService`, with the answer's status, for calls whose 2xx statuses differ in meaning (202: still in progress). */
export async function callServiceAnswer<T>(path: string, options: CallOptions = {}): Promise<{ status: number; body: T }> {
  const { method = options.body === undefined ? 'GET' : 'POST', body, timeoutMs, unguarded } = options;
  const bearer = options.bearer === undefined ? currentToken() : options.bearer;
  const headers = new Headers(options.headers);
  if (bearer) headers.set('Authorization', `Bearer ${bearer}`);
  // A form (an upload) sets its own multipart type and boundary.
  const form = body instanceof FormData;
  if (body !== undefined && !form) headers.set('Content-Type', 'application/json');
  const controller = timeoutMs ? new AbortController() : null;
  const timer = controller ? setTimeout(() => controller.abort(), timeoutMs) : null;
  const init: RequestInit = { method, headers, body: body === undefined || form ? (body as FormData | undefined) : JSON.stringify(body), signal: controller?.signal };
  let response: Response;
  try {
    response = await (unguarded ? apiFetchUnguarded : apiFetch)(apiUrl(path), init);
  } catch (error) {
    if (error instanceof Error && error.message === 'TRAINING_REAL_TOKEN_REFUSED') throw error;
    throw new UnreachableError(error);
  } finally {
    if (timer) clearTimeout(timer);
  }
  if (!response.ok) throw await answerError(response);
  const text = await response.text();
  return { status: response.status, body: (text ? JSON.parse(text) : undefined) as T };
}
