import type { SignatureCaptureChannel, SignatureCaptureMethod, SignatureKind, SignatureOutcome, SignatureRecordBody } from '@tarvo/caisse-core';
import { apiFetch, apiUrl } from '../services/api.ts';
import { callService, ServiceAnswerError, UnreachableError } from '../services/remote-call.ts';
import { currentToken } from '../services/stored-identity.ts';

/** The document to sign as the service shows it. */
export interface SignaturePreview {
  snapshot_hash: string;
  revision: number | null;
  customer_name: string;
  title: string;
  /** Text lines; the first is shown in medium weight. */
  summary: string[];
  consent_text: string;
  /** The document's language, passed on to the display. */
  locale: string;
  already_signed: boolean;
}

export type PdfStatus = 'pending' | 'ready' | (string & {});

/** One recorded evidence, as the list call answers it. */
export interface SignatureEvidence {
  id: string;
  kind: SignatureKind;
  subject_id: string;
  outcome: SignatureOutcome;
  revision: number | null;
  signer_name: string | null;
  guardian_name: string | null;
  method: SignatureCaptureMethod | null;
  channel: SignatureCaptureChannel | null;
  pdf_status: PdfStatus;
  may_open: boolean;
  image_erased: boolean;
  created_at: string;
  /** Who recorded an evidence without signature. */
  operator_name: string | null;
}

export interface CustomerSignatureSettings {
  customer_signature_enabled: boolean;
}

export interface PreviewQuery {
  kind: SignatureKind;
  subjectId: string;
  revision?: number;
  declinedLineIds?: readonly string[];
}

/** The preview's query string: `revision` and the declined lines only when given. */
export function previewPath({ kind, subjectId, revision, declinedLineIds }: PreviewQuery): string {
  const query = new URLSearchParams({ kind, subject_id: subjectId });
  if (revision !== undefined) query.set('revision', String(revision));
  if (declinedLineIds && declinedLineIds.length > 0) query.set('declined_line_ids', declinedLineIds.join(','));
  return `/signatures/preview?${query}`;
}

export const fetchSignaturePreview = (query: PreviewQuery) => callService<SignaturePreview>(previewPath(query));

export const postSignature = async (body: SignatureRecordBody) => (await callService<{ evidence: SignatureEvidence }>('/signatures', { body })).evidence;

export const fetchSignatures = (kind: SignatureKind, subjectId: string) =>
  callService<SignatureEvidence[]>(`/signatures?${new URLSearchParams({ kind, subject_id: subjectId })}`);

export const fetchSignedCopy = (id: string) => callService<{ url: string; filename: string }>(`/signatures/${encodeURIComponent(id)}/pdf`);

export const emailSignedCopy = (id: string) => callService<{ recipient: string; duplicate: boolean }>(`/signatures/${encodeURIComponent(id)}/email`, { method: 'POST' });

export const fetchCustomerSignatureSettings = () => callService<CustomerSignatureSettings>('/establishments/me/customer-signature');

export const putCustomerSignatureSettings = (settings: CustomerSignatureSettings) =>
  callService<CustomerSignatureSettings>('/establishments/me/customer-signature', { method: 'PUT', body: settings });

/** The paper form of a paper kind, as a PDF file; a refusal's text is the body, else "HTTP" and the status. */
export async function fetchPaperForm(kind: SignatureKind, subjectId: string, blank: boolean): Promise<Blob> {
  const query = new URLSearchParams({ kind, subject_id: subjectId, ...(blank ? { blank: 'true' } : {}) });
  const token = currentToken();
  let response: Response;
  try {
    response = await apiFetch(apiUrl(`/signatures/paper?${query}`), { headers: token ? { Authorization: `Bearer ${token}` } : {} });
  } catch (error) {
    throw new UnreachableError(error);
  }
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    throw new ServiceAnswerError(response.status, text || `HTTP ${response.status}`, {});
  }
  return response.blob();
}

/** The code a failed call carries: empty for the network or the time-out, else the message's code. */
export function errorCodeOf(error: unknown): string {
  if (error instanceof UnreachableError) return '';
  const message = error instanceof Error ? error.message : '';
  return message.split(':')[0]!.trim();
}

/** The whole text of a failure, where tables look for a code anywhere in it. */
export const errorTextOf = (error: unknown): string => (error instanceof UnreachableError ? '' : error instanceof Error ? error.message : '');
