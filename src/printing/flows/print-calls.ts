/** The remote-service calls of the print flows: document rows to print and document files to save. */
import type { PrintRow } from '@tarvo/caisse-core';
import { errorFromResponse } from '../../errors/service-error.ts';
import { apiFetch, apiUrl, codePrefix, plainDownload, signedFileError } from '../../services/api.ts';
import { callService, ServiceAnswerError } from '../../services/remote-call.ts';
import { currentToken } from '../../services/stored-identity.ts';
import { NotReadyError } from './not-ready.ts';

const part = (value: string | number) => encodeURIComponent(String(value));

const isNotReady = (error: unknown) => error instanceof Error && codePrefix(error.message) === 'DOCUMENT_PDF_NOT_READY';
/** A refusal saying the document is still in the making becomes the wait's own error. */
export const notReadyOr = (error: unknown) => (isNotReady(error) ? new NotReadyError() : error);

/** The rows the service laid out for this paper; a document still in the making is not ready. */
export async function fetchPrintRows(path: string, columns: number): Promise<PrintRow[]> {
  try {
    const { rows } = await callService<{ rows: PrintRow[] }>(path, { method: 'POST', body: { columns } });
    return rows;
  } catch (error) {
    throw notReadyOr(error);
  }
}

/** A file answered by the service itself, with the session; a body makes it a POST. */
async function serviceFile(path: string, body?: unknown): Promise<Response> {
  const headers = new Headers();
  const token = currentToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  if (body !== undefined) headers.set('Content-Type', 'application/json');
  const init: RequestInit = body === undefined ? { headers } : { method: 'POST', headers, body: JSON.stringify(body) };
  const response = await apiFetch(apiUrl(path), init);
  if (!response.ok) throw await errorFromResponse(response);
  return response;
}

/** The file behind a signed address the service handed out. */
async function signedFile(url: string): Promise<Blob> {
  const response = await plainDownload(url);
  if (!response.ok) throw signedFileError(response);
  return response.blob();
}

export type ReceiptDocumentKind = 'sale' | 'refund';

export const receiptRowsPath = (kind: ReceiptDocumentKind, id: string) =>
  `/${kind === 'sale' ? 'sales' : 'refunds'}/${part(id)}/receipt/print`;

/** A sale receipt's PDF by its number: the service answers 404 until it is made. */
export async function saleReceiptPdf(receiptNumber: string): Promise<Blob> {
  let url: string;
  try {
    ({ url } = await callService<{ url: string }>(`/sales/receipt/${part(receiptNumber)}`));
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 404) throw new NotReadyError();
    throw error instanceof ServiceAnswerError ? new Error(`HTTP ${error.status}`) : error;
  }
  return signedFile(url);
}

export async function refundReceiptPdf(refundId: string): Promise<Blob> {
  let url: string;
  try {
    ({ url } = await callService<{ url: string }>(`/refunds/${part(refundId)}/receipt`));
  } catch (error) {
    throw notReadyOr(error);
  }
  return signedFile(url);
}

export const giftReceiptRows = (saleId: string, columns: number) => fetchPrintRows(`/sales/${part(saleId)}/gift-receipt/print`, columns);

export async function giftReceiptPdf(saleId: string): Promise<Blob> {
  try {
    return await (await serviceFile(`/sales/${part(saleId)}/gift-receipt/pdf`)).blob();
  } catch (error) {
    throw notReadyOr(error);
  }
}

export type ClosureTarget = { kind: 'live' } | { kind: 'sealed'; periodType: 'daily' | 'monthly' | 'yearly'; closureNumber: number };

export const closureRows = (target: ClosureTarget, columns: number) =>
  fetchPrintRows(
    target.kind === 'live' ? '/fiscal-closures/daily/live/print' : `/fiscal-closures/daily/${part(target.closureNumber)}/print`,
    columns,
  );

/** A closure report's PDF and the name its answer gives; null when it could not be had. */
export async function closurePdf(target: ClosureTarget): Promise<{ blob: Blob; filename: string | null } | null> {
  const path =
    target.kind === 'live' ? '/fiscal-closures/daily/live/pdf' : `/fiscal-closures/${part(target.periodType)}/${part(target.closureNumber)}/pdf`;
  try {
    const response = await serviceFile(path);
    return { blob: await response.blob(), filename: filenameOf(response.headers.get('content-disposition')) };
  } catch {
    return null;
  }
}

/** The file name a content-disposition header gives, its encoded form first. */
export function filenameOf(header: string | null): string | null {
  if (!header) return null;
  const encoded = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(header)?.[1];
  if (encoded) {
    try {
      return decodeURIComponent(encoded.trim());
    } catch {
      // A broken encoding: fall back to the plain parameter.
    }
  }
  const plain = /filename\s*=\s*"([^"]*)"|filename\s*=\s*([^;]+)/i.exec(header);
  const name = (plain?.[1] ?? plain?.[2])?.trim();
  return name || null;
}

export async function giftCardPdf(code: string): Promise<Blob> {
  return (await serviceFile('/stored-value/card-pdf', { code })).blob();
}
