import { containsLink, isEmailAddress, unknownTokens } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';

// What a till may ask of a document e-mail: the body is optional as a whole; a typed recipient
// only where the document takes one; a new subject and message only together.

export interface SendRequest {
  recipient?: string;
  /** Given together: the user rewrote the e-mail; `message` null means the e-mail carries none. */
  subject?: string;
  message?: string | null;
}

const SUBJECT_LIMIT = 200;
const MESSAGE_LIMIT = 4000;

export const invalidMailText = (detail: string) => new ApiError(400, 'INVALID_WORKSHOP_MESSAGE', detail);
const invalid = invalidMailText;

/** A valid e-mail address, trimmed; anything else is refused as INVALID_EMAIL_FORMAT. */
export function emailAddress(value: unknown): string {
  const trimmed = typeof value === 'string' ? value.trim() : '';
  if (!isEmailAddress(trimmed) || trimmed.length > 320) throw new ApiError(400, 'INVALID_EMAIL_FORMAT');
  return trimmed;
}

/** A text of the shop or a user as an e-mail carries it: trimmed, within the limit, with neither link nor address, naming known values only. */
export function checkMailText(text: string, name: string, limit: number): string {
  const trimmed = text.trim();
  if (trimmed.length > limit) throw invalid(`${name}: at most ${limit} characters`);
  if (containsLink(trimmed)) throw new ApiError(400, 'WORKSHOP_PARAGRAPH_HAS_LINK', name);
  // A token naming no value would reach the customer as written.
  const unknown = unknownTokens(trimmed);
  if (unknown.length > 0) throw new ApiError(400, 'MESSAGE_UNKNOWN_VARIABLE', unknown.join(' '));
  return trimmed;
}

function checkedText(value: unknown, name: string, limit: number): string {
  if (typeof value !== 'string') throw invalid(name);
  return checkMailText(value, name, limit);
}

/** Reads a send's body; `editable` says whether the document's subject and message may be rewritten. */
export function readSendRequest(body: unknown, editable: boolean): SendRequest {
  if (body === undefined) return {};
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw invalid('body');
  const fields = body as Record<string, unknown>;
  const allowed = editable ? ['recipient', 'subject', 'message'] : ['recipient'];
  const unknown = Object.keys(fields).find((key) => !allowed.includes(key));
  if (unknown) throw invalid(unknown);
  const request: SendRequest = {};
  if (fields.recipient !== undefined) request.recipient = emailAddress(fields.recipient);
  if ((fields.subject === undefined) !== (fields.message === undefined)) throw invalid('subject and message go together');
  if (fields.subject !== undefined) {
    request.subject = checkedText(fields.subject, 'subject', SUBJECT_LIMIT);
    if (!request.subject) throw invalid('subject');
    request.message = checkedText(fields.message, 'message', MESSAGE_LIMIT) || null;
  }
  return request;
}
