import { pathPart } from '../../catalogue/products.api.ts';
import { callService } from '../../services/remote-call.ts';
import type { SaleInvoice, SaleRecord } from './sale-record.api.ts';

export interface NoteBody {
  note: string | null;
  note_is_public: boolean;
}

/** What a saved note sends: trimmed, and an empty note is no note, never public. */
export function noteBodyOf(text: string, isPublic: boolean): NoteBody {
  const note = text.trim();
  return note === '' ? { note: null, note_is_public: false } : { note, note_is_public: isPublic };
}

export const REMOVED_NOTE: NoteBody = { note: null, note_is_public: false };

/** The invoice keeps the note it was issued with: said when the sale's note now differs from it. */
export const invoiceKeepsOldNote = (invoice: SaleInvoice | null | undefined, note: string | null) => invoice != null && (invoice.note_snapshot ?? null) !== note;

export const saveSaleNote = (saleId: string, body: NoteBody) => callService<SaleRecord>(`/sales/${pathPart(saleId)}/note`, { method: 'PATCH', body });
