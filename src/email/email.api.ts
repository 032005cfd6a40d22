import { callService } from '../services/remote-call.ts';
import type { EmailSendRecord } from './blocker.ts';
import { readFailure, sendRefusal } from './email-errors.ts';
import { EMAIL_KINDS, emailEndpoint, type EmailDocumentKind, type EmailTarget } from './email-targets.ts';

export interface SendInput {
  recipient?: string;
  /** Given only when the user changed the subject or the message: then both go. */
  subject?: string;
  message?: string;
}

export interface SendReply {
  id: string;
  duplicate: boolean;
  recipient: string | null;
}

export interface EmailDraftVariable {
  key: string;
  token: string;
  value: string;
}

export interface EmailDraft {
  to: string | null;
  subject: string;
  message: string;
  variables: EmailDraftVariable[];
  preview_html: string | null;
}

/** The send's body, or undefined when there is nothing to say: the service then uses the document's own. */
export function sendBody(kind: EmailDocumentKind, input: SendInput): Record<string, string> | undefined {
  const rules = EMAIL_KINDS[kind];
  const body: Record<string, string> = {};
  if (rules.sendsRecipient && input.recipient) body.recipient = input.recipient;
  if (rules.reviewed && (input.subject !== undefined || input.message !== undefined)) {
    body.subject = input.subject ?? '';
    body.message = input.message ?? '';
  }
  return Object.keys(body).length > 0 ? body : undefined;
}

/** Raises EmailSendError for every refusal. */
export async function postEmailSend(target: EmailTarget, input: SendInput): Promise<SendReply> {
  try {
    return await callService<SendReply>(emailEndpoint(target), { method: 'POST', body: sendBody(target.kind, input) });
  } catch (error) {
    throw sendRefusal(error);
  }
}

export async function fetchEmailDraft(target: EmailTarget): Promise<EmailDraft> {
  try {
    return await callService<EmailDraft>(`${emailEndpoint(target)}/draft`);
  } catch (error) {
    throw readFailure(error);
  }
}

export async function fetchEmailSends(target: EmailTarget): Promise<EmailSendRecord[]> {
  try {
    return await callService<EmailSendRecord[]>(emailEndpoint(target));
  } catch (error) {
    throw readFailure(error);
  }
}
