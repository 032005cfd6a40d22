import type { JournalEntry } from '@tarvo/caisse-core';

interface LiveSaleInputs {
  entry: JournalEntry | null;
  refunds: readonly JournalEntry[];
  /** A form of the drawer is open (a payment correction, a refund). */
  formOpen: boolean;
  /** The sealed entry was asked for and is not there. */
  entryMissing: boolean;
  /** The sale has an invoice listed, or one was just issued. */
  invoiceListed?: boolean;
}

const soldUnits = (line: unknown) => {
  const sealed = line as { units?: unknown[]; tracked_item_ids?: unknown[] } | null;
  return (sealed?.units?.length ?? 0) > 0 || (sealed?.tracked_item_ids?.length ?? 0) > 0;
};

/** The live sale is read only when the sealed entry does not tell what the drawer shows. */
export function liveSaleNeeded({ entry, refunds, formOpen, entryMissing, invoiceListed = false }: LiveSaleInputs): boolean {
  if (!entry) return entryMissing;
  const payload = entry.payload ?? {};
  return (
    (payload.lines ?? []).some(soldUnits) ||
    (Array.isArray(payload.trade_ins) && payload.trade_ins.length > 0) ||
    invoiceListed ||
    Boolean(entry.sale_note_preview) ||
    refunds.length > 0 ||
    Boolean(entry.sale_quote_id) ||
    formOpen
  );
}
