import type { EmailSendState } from './document-email-sender.ts';

type Translate = (key: string, values?: Record<string, unknown>) => string;

/** What a send control reads while a send is on its way; null when the state says nothing of its own. */
export function progressLabel(state: EmailSendState, translate: Translate, short = false): string | null {
  if (state.kind === 'sending' || (state.kind === 'queued' && !state.retrying)) return translate(short ? 'email.sending_short' : 'email.sending');
  if (state.kind === 'queued') return translate(short ? 'email.sending_short' : 'email.retrying');
  return null;
}

/** The text of a finished send. */
export function sentText(state: Extract<EmailSendState, { kind: 'sent' }>, translate: Translate): string {
  return translate(state.duplicate ? 'email.already_sending' : 'email.sent', { recipient: state.recipient ?? '' });
}

export const isUnderWay = (state: EmailSendState) => state.kind === 'sending' || state.kind === 'queued';
