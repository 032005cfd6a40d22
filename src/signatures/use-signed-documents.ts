import { useQueries, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { downloadFromUrl, deliverDocument } from '../documents/document.service.ts';
import { ServiceAnswerError } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { emailSignedCopy, errorTextOf, fetchPaperForm, fetchSignatures, fetchSignedCopy, type SignatureEvidence } from './signature.api.ts';
import { copyErrorKey, listIsStale, openFallbackKey } from './signature-errors.ts';
import { anyPending, chosenEvidence, openableAs, type SignatureSubject } from './signed-documents.ts';
import { paperFileName } from './use-signature-capture.ts';
import { refusalText, sendRefusal } from '../email/email-errors.ts';

/** How often the list is read again while a signed copy is being prepared. */
export const PENDING_REREAD_MS = 3_000;

/** One evidence a subject, with `loading` and `failed` (a list that failed other than by an owner-only refusal). */
export function useSignedDocuments(subjects: readonly SignatureSubject[], enabled = true) {
  const { token } = useSession();
  const queries = useQueries({
    queries: subjects.map(({ kind, subjectId }) => ({
      queryKey: queryKey('signatures', token, kind, subjectId),
      enabled: token !== null && enabled,
      queryFn: () => fetchSignatures(kind, subjectId),
      select: chosenEvidence,
      refetchInterval: (query: { state: { data?: SignatureEvidence[] } }) => (anyPending([chosenEvidence(query.state.data ?? [])]) ? PENDING_REREAD_MS : false),
    })),
  });
  return {
    rows: queries.map((query) => query.data ?? null),
    loading: enabled && token !== null && queries.some((query) => query.isPending),
    failed: queries.some((query) => query.isError && !(query.error instanceof ServiceAnswerError && query.error.message.includes('SIGNATURE_FORBIDDEN'))),
  };
}

export type EmailState = { state: 'idle' } | { state: 'sending' } | { state: 'sent'; recipient: string; duplicate: boolean } | { state: 'error'; text: string };

/** Opening and e-mailing one row's copy, with the texts of their failures. */
export function useEvidenceActions(row: SignatureEvidence, t: (key: string, values?: Record<string, string>) => string) {
  const queryClient = useQueryClient();
  const { token } = useSession();
  const [openError, setOpenError] = useState<string | null>(null);
  const [email, setEmail] = useState<EmailState>({ state: 'idle' });
  const reread = () => void queryClient.invalidateQueries({ queryKey: queryKey('signatures', token, row.kind, row.subject_id) });
  const failureText = (error: unknown, fallback: string) => {
    const text = errorTextOf(error);
    if (listIsStale(text)) reread();
    const key = copyErrorKey(text);
    return key ? t(key) : fallback;
  };

  async function open() {
    setOpenError(null);
    const as = openableAs(row);
    try {
      if (as === 'signed_copy') {
        const copy = await fetchSignedCopy(row.id);
        await downloadFromUrl(copy.url, copy.filename);
      } else if (as === 'paper_form') {
        await deliverDocument(await fetchPaperForm(row.kind, row.subject_id, false), paperFileName(row.kind, t));
      }
    } catch (error) {
      setOpenError(failureText(error, t(openFallbackKey(as === 'signed_copy'))));
    }
  }

  async function send() {
    if (email.state === 'sending') return;
    setEmail({ state: 'sending' });
    try {
      const reply = await emailSignedCopy(row.id);
      setEmail({ state: 'sent', recipient: reply.recipient, duplicate: reply.duplicate });
    } catch (error) {
      setEmail({ state: 'error', text: failureText(error, refusalText(sendRefusal(error), t)) });
    }
  }

  return { open, openError, send, email };
}
