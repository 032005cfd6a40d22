// What a sale's entry shows of the sale as it is now, beside the sealed payload: the customer and
// note it has since, the cash session it was made in, and the closure that sealed its day.

import type { Db } from '../db/database.ts';
import { customerOf, type Customer } from '../customers/customers.ts';

interface SaleNow {
  establishment_id: string;
  customer_id: string | null;
  note: string | null;
  note_is_public: number;
  cash_session_id: string;
  session_status: string | null;
}

const NOTE_PREVIEW_LENGTH = 80;

const nameOf = (customer: Customer | null) =>
  customer ? customer.company_name || [customer.first_name, customer.last_name].filter(Boolean).join(' ') || null : null;

/** Reads, for each entry of a listing, the fields a sale entry carries from its sale; any other entry carries none. */
export function saleEntryFieldsReader(db: Db) {
  const saleNow = db.prepare(
    `SELECT s.establishment_id, s.customer_id, s.note, s.note_is_public, s.cash_session_id, c.status AS session_status
       FROM sales s LEFT JOIN cash_sessions c ON c.id = s.cash_session_id WHERE s.id = ?`,
  );
  const sealingClosure = db.prepare(
    `SELECT f.period_type, f.closure_number FROM fiscal_closure_entries x JOIN fiscal_closures f ON f.id = x.closure_id
      WHERE x.journal_entry_id = ? AND f.period_type = 'daily'`,
  );
  return (entry: { id: string; entry_type: string; sale_id: string | null }) => {
    if (entry.entry_type !== 'sale' || !entry.sale_id) return {};
    const sale = saleNow.get(entry.sale_id) as SaleNow | undefined;
    if (!sale) return {};
    const closure = sealingClosure.get(entry.id) as { period_type: string; closure_number: number } | undefined;
    return {
      sale_customer_id: sale.customer_id,
      sale_customer_name: nameOf(customerOf(db, sale.establishment_id, sale.customer_id)),
      sale_note_preview: sale.note ? sale.note.slice(0, NOTE_PREVIEW_LENGTH) : null,
      sale_note_is_public: sale.note !== null && sale.note_is_public === 1,
      sale_cash_session_id: sale.cash_session_id,
      act_session_status: sale.session_status === 'open' ? ('open' as const) : ('closed' as const),
      sale_closure: closure ?? null,
    };
  };
}
