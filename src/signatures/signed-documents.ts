import { isEmailableKind, PAPER_KINDS, type SignatureKind } from '@tarvo/caisse-core';
import type { SignatureEvidence } from './signature.api.ts';

export interface SignatureSubject {
  kind: SignatureKind;
  subjectId: string;
}

/** A subject's evidence as one row: the first signed, else the first signed on paper, else the first without signature. */
export function chosenEvidence(rows: readonly SignatureEvidence[]): SignatureEvidence | null {
  for (const outcome of ['signed', 'signed_on_paper', 'without_signature'] as const) {
    const found = rows.find((row) => row.outcome === outcome);
    if (found) return found;
  }
  return null;
}

/** What a row opens: its signed copy, the paper form of a paper kind, or nothing. */
export function openableAs(row: SignatureEvidence): 'signed_copy' | 'paper_form' | null {
  if (row.outcome === 'signed') return row.pdf_status === 'ready' && row.may_open ? 'signed_copy' : null;
  return PAPER_KINDS.has(row.kind) ? 'paper_form' : null;
}

export const mayEmail = (row: SignatureEvidence): boolean => openableAs(row) === 'signed_copy' && !row.image_erased && isEmailableKind(row.kind);

/** While any copy is being prepared the list is read again. */
export const anyPending = (rows: readonly (SignatureEvidence | null)[]): boolean => rows.some((row) => row?.pdf_status === 'pending');

/** The row's line: who signed, how and when. */
export function evidenceLine(row: SignatureEvidence, date: string): { key: string; values: Record<string, string> } {
  const name = row.signer_name ?? '';
  const guardian = row.guardian_name ?? '';
  if (row.outcome === 'without_signature') return { key: 'signature.list_without', values: { operator: row.operator_name ?? '', date } };
  const prefix = row.outcome === 'signed' ? 'signature.list_signed' : 'signature.list_paper';
  if (guardian) return { key: `${prefix}_guardian`, values: { guardian, name, date } };
  if (name) return { key: `${prefix}_by`, values: { name, date } };
  return { key: `${prefix}_on`, values: { date } };
}
