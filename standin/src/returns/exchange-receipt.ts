// The new sale of an exchange and the refund it came with: the sale's receipt names the refund's
// receipt number ("Échange — retour").

import type { Db } from '../db/database.ts';

/** The new sale the return recorded under this key. */
export function linkExchangeSale(db: Db, establishmentId: string, idempotencyKey: string, saleId: string): void {
  db.prepare('UPDATE return_refunds SET exchange_sale_id = ? WHERE establishment_id = ? AND idempotency_key = ?').run(saleId, establishmentId, idempotencyKey);
}

/** The receipt number of the refund a sale was the exchange of, or nothing. */
export function exchangeRefundNumberOf(db: Db, saleId: string): string | undefined {
  const row = db
    .prepare("SELECT json_extract(e.payload, '$.refund_receipt_number') AS number FROM return_refunds r JOIN journal_entries e ON e.id = r.refund_entry_id WHERE r.exchange_sale_id = ?")
    .get(saleId) as { number: string | null } | undefined;
  return row?.number ?? undefined;
}
