/** An entry of the trade-in register as the service lists it: one object bought, numbered in turn. */
export interface TradeInRegisterEntry {
  id: string;
  no: number;
  date: string;
  object: { kind: string; brand: string | null; model: string | null; serial_number: string | null; fnuci_number: string | null; condition: string };
  /** The seller's name; null once the identity was erased after the retention period. */
  seller: { name: string | null; identity_erased: boolean };
  value_cents: number;
  sale: { id: string; receipt_number: string };
  attestation: 'signed' | 'unsigned' | 'erased';
}

export const TRADE_IN_REGISTER_SORTS = ['no', 'date', 'object', 'seller', 'value', 'sale', 'attestation'] as const;
export type TradeInRegisterSort = (typeof TRADE_IN_REGISTER_SORTS)[number];
