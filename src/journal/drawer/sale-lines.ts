// The lines a sale's drawer details: the live record's when loaded (units, conditions, returns),
// else the sealed entry's, with the gift cards each line issued.
import type { JournalEntry } from '@tarvo/caisse-core';
import type { SaleRecord, SaleRecordLine, SaleRecordPack } from './sale-record.api.ts';

export interface IssuedCode {
  storedValueId: string | null;
  last4: string;
}

export interface ShownLine {
  line: SaleRecordLine;
  giftCards: IssuedCode[];
}

interface SealedGiftCard {
  line_index?: number;
  stored_value_id?: string;
  code_last4?: string;
}

export function shownLines(entry: JournalEntry | null, sale: SaleRecord | undefined): { lines: ShownLine[]; packs: SaleRecordPack[] } {
  if (sale)
    return {
      lines: sale.lines.map((line) => ({ line, giftCards: (line.issued_stored_values ?? []).map((code) => ({ storedValueId: code.stored_value_id, last4: code.code_last4 })) })),
      packs: sale.packs,
    };
  const payload = entry?.payload ?? {};
  const sealedCards = (Array.isArray(payload.gift_cards_issued) ? payload.gift_cards_issued : []) as SealedGiftCard[];
  const lines = ((payload.lines ?? []) as SaleRecordLine[]).map((line, index) => ({
    line,
    giftCards: sealedCards.filter((card) => card.line_index === index && card.code_last4).map((card) => ({ storedValueId: card.stored_value_id ?? null, last4: card.code_last4! })),
  }));
  return { lines, packs: (Array.isArray(payload.packs) ? payload.packs : []) as SaleRecordPack[] };
}

/** The line's discount, when the line was sold below its units' price. */
export const lineDiscountCents = (line: SaleRecordLine) => line.line_discount_cents ?? 0;

/** A gift receipt has something to give once one line is not a gift card; what was returned since does not change the receipt. */
export const giftReceiptQualifies = (lines: readonly ShownLine[]) => lines.some((shown) => shown.giftCards.length === 0);
