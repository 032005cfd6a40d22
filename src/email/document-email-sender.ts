import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast } from '../components/toast/toast-store.ts';
import { NotReadyError, untilReady } from '../printing/flows/not-ready.ts';
import type { EmailSendRecord } from './blocker.ts';
import { sameAddress } from './email-address.ts';
import { EmailSendError, refusalText, sendRefusal } from './email-errors.ts';
import { fetchEmailSends, postEmailSend, type SendInput, type SendReply } from './email.api.ts';
import { EMAIL_KINDS, type EmailTarget } from './email-targets.ts';
import { emailMuteList } from './mute-list.ts';

export { EmailSendError } from './email-errors.ts';

export type EmailSendState =
  | { kind: 'idle' }
  | { kind: 'sending' }
  | { kind: 'queued'; retrying: boolean }
  | { kind: 'sent'; recipient: string | null; duplicate: boolean }
  | { kind: 'error'; message: string };

/** How long a send is followed after the service took it, and how often its status is read. */
export const FOLLOW_WINDOW_MS = 20_000;
export const FOLLOW_READ_MS = 1500;
/** The notification toasts stay quiet a little longer than the follow, and a minute after an error shown here. */
export const FOLLOW_MUTE_MS = 21_500;
export const ERROR_MUTE_MS = 60_000;

type Translate = (key: string, values?: Record<string, unknown>) => string;

const IDLE: EmailSendState = { kind: 'idle' };

/** The state a read send record stands for; null while it is still on its way. */
function outcomeOf(record: EmailSendRecord, recipient: string | null, translate: Translate): EmailSendState {
  const to = record.recipient ?? recipient;
  switch (record.status) {
    case 'sent':
    case 'delivered':
      return { kind: 'sent', recipient: to, duplicate: false };
    case 'bounced':
      return { kind: 'error', message: translate('email.bounced', { recipient: to ?? '' }) };
    case 'failed':
      return {
        kind: 'error',
        message: translate(record.error_code === 406 ? 'email.failed_suppressed' : record.error_code === 300 ? 'email.failed_invalid_address' : 'email.failed'),
      };
    case 'retrying':
      return { kind: 'queued', retrying: true };
    default:
      return { kind: 'queued', retrying: false };
  }
}

/** The POST, asked again while the PDF is still being made. */
async function sendWhileNotReady(target: EmailTarget, input: SendInput, alive: () => boolean): Promise<SendReply> {
  try {
    return await untilReady(
      async () => {
        try {
          return await postEmailSend(target, input);
        } catch (error) {
          if (error instanceof EmailSendError && error.reason === 'DOCUMENT_PDF_NOT_READY') throw new NotReadyError();
          throw error;
        }
      },
      { alive },
    );
  } catch (error) {
    throw error instanceof NotReadyError ? new EmailSendError('DOCUMENT_PDF_NOT_READY', error.message) : error;
  }
}

/**
 * One document's e-mail at one place on screen: sends, waits for its PDF, follows the delivery
 * for a while and tells the outcome in its state and as a toast.
 */
export function createDocumentEmailSender(target: EmailTarget, translate: Translate, onChange: (state: EmailSendState) => void) {
  let state: EmailSendState = IDLE;
  let requesting = false;
  // The recipient of the last send; undefined once forgotten, null when the service chose it.
  let lastRecipient: string | null | undefined;
  let follow: { id: string; recipient: string | null; timer?: ReturnType<typeof setTimeout> } | null = null;
  let windowEndsAt = 0;
  let disposed = false;

  const set = (next: EmailSendState) => {
    state = next;
    onChange(next);
  };

  const finish = (next: EmailSendState) => {
    set(next);
    if (next.kind === 'sent') {
      emailMuteList.unmute(target);
      const key = next.duplicate ? 'email.already_sending' : 'email.sent';
      pushToast({ tone: 'positive', message: translate(key, { recipient: next.recipient ?? '' }), testId: 'email-toast' });
    } else if (next.kind === 'error') {
      emailMuteList.mute(target, ERROR_MUTE_MS);
      pushToast({ tone: 'error', message: next.message, testId: 'email-toast' });
    }
  };

  const stopFollowing = () => {
    if (follow?.timer) clearTimeout(follow.timer);
    follow = null;
  };

  const scheduleRead = () => {
    const current = follow;
    if (!current) return;
    if (Date.now() + FOLLOW_READ_MS > windowEndsAt) {
      // The window closed without a final word: the state stays queued.
      follow = null;
      return;
    }
    current.timer = setTimeout(() => void read(current), FOLLOW_READ_MS);
  };

  const read = async (current: NonNullable<typeof follow>) => {
    const sends = await fetchEmailSends(target).catch(() => null);
    if (follow !== current || disposed) return;
    const record = sends?.find((send) => send.id === current.id);
    if (record) {
      const outcome = outcomeOf(record, current.recipient, translate);
      if (outcome.kind !== 'queued') {
        follow = null;
        finish(outcome);
        return;
      }
      if (state.kind !== 'queued' || state.retrying !== outcome.retrying) set(outcome);
    }
    scheduleRead();
  };

  const ignored = (recipient: string | null) =>
    requesting || ((state.kind === 'queued' || state.kind === 'sent') && lastRecipient !== undefined && sameAddress(lastRecipient, recipient));

  /** Runs one send; a refusal comes back as its text, to be shown by the caller. */
  const run = async (input: SendInput): Promise<{ refused: string } | null> => {
    const recipient = input.recipient ?? null;
    if (ignored(recipient)) return null;
    stopFollowing();
    requesting = true;
    lastRecipient = recipient;
    set({ kind: 'sending' });
    let reply: SendReply;
    try {
      reply = await sendWhileNotReady(target, input, () => !disposed);
    } catch (error) {
      return { refused: refusalText(sendRefusal(error), translate) };
    } finally {
      requesting = false;
    }
    if (disposed) return null;
    if (reply.duplicate) {
      finish({ kind: 'sent', recipient: reply.recipient ?? recipient, duplicate: true });
      return null;
    }
    set({ kind: 'queued', retrying: false });
    emailMuteList.mute(target, FOLLOW_MUTE_MS);
    windowEndsAt = Date.now() + FOLLOW_WINDOW_MS;
    follow = { id: reply.id, recipient: reply.recipient ?? recipient };
    follow.timer = setTimeout(() => void read(follow!), FOLLOW_READ_MS);
    return null;
  };

  return {
    get state() {
      return state;
    },
    send(recipient?: string): void {
      void run({ recipient }).then((outcome) => {
        if (outcome && !disposed) finish({ kind: 'error', message: outcome.refused });
      });
    },
    /** The review sheet's send: a refusal is handed back for the sheet to show, and the same address may be tried again. */
    async submit(recipient?: string, subject?: string, message?: string): Promise<string | undefined> {
      const outcome = await run({ recipient, subject, message });
      if (!outcome) return undefined;
      if (!disposed) {
        lastRecipient = undefined;
        set(IDLE);
      }
      return outcome.refused;
    },
    /** The place on screen went away: a send still followed lets the notifications speak again. */
    dispose(): void {
      disposed = true;
      if (follow || (state.kind === 'queued' && Date.now() < windowEndsAt)) emailMuteList.unmute(target);
      stopFollowing();
    },
  };
}

export type DocumentEmailSender = ReturnType<typeof createDocumentEmailSender>;

export interface EmailSenderHandle {
  state: EmailSendState;
  send(recipient?: string): void;
  submit(recipient?: string, subject?: string, message?: string): Promise<string | undefined>;
  /** Opens the review sheet for the kinds that have one, else sends at once. */
  request(): void;
  /** True while the review sheet is asked for. */
  reviewing: boolean;
  closeReview(): void;
}

const NO_TARGET = async () => undefined;

/** The sender of one document at one place on screen; it lives as long as that place. */
export function useDocumentEmailSender(target: EmailTarget | null): EmailSenderHandle {
  const { t } = useTranslation();
  const translate = useRef<Translate>(t);
  translate.current = t;
  const [state, setState] = useState<EmailSendState>(IDLE);
  const [reviewing, setReviewing] = useState(false);
  const [sender, setSender] = useState<DocumentEmailSender | null>(null);
  const key = target ? `${target.kind}:${target.id}` : null;

  useEffect(() => {
    if (!target) return;
    const created = createDocumentEmailSender(target, (k, values) => translate.current(k, values), setState);
    setSender(created);
    setState(IDLE);
    return () => {
      created.dispose();
      setSender(null);
    };
  }, [key]);

  const send = useCallback((recipient?: string) => sender?.send(recipient), [sender]);
  const submit = useCallback(
    (recipient?: string, subject?: string, message?: string) => (sender ? sender.submit(recipient, subject, message) : NO_TARGET()),
    [sender],
  );
  const request = useCallback(() => {
    if (!target) return;
    if (EMAIL_KINDS[target.kind].reviewed) setReviewing(true);
    else send();
  }, [key, send]);
  const closeReview = useCallback(() => setReviewing(false), []);
  return { state, send, submit, request, reviewing, closeReview };
}
