// What the sale's drawer shows beside the sale's own figures: its shop, the units and gift cards of
// each line, the stored value or cheque of each payment, its cash session, trade-ins and VAT treatment.

import type { Db } from '../db/database.ts';
import { customerOf } from '../customers/customers.ts';
import { saleUnitsByLine } from './sale-units.ts';
import { settlesBookingOf } from '../rental/sale-booking.ts';
import type { CurrentPayment } from './payment-corrections.ts';

interface DisplayedSale {
  id: string;
  establishment_id: string;
  cash_session_id: string;
  customer_id: string | null;
  journal_entry_id: string;
}

interface SealedPayload {
  payments?: { stored_value_id?: string; code_last4?: string }[];
  gift_cards_issued?: { line_index: number; stored_value_id: string; code_last4: string }[];
}

/** The sale's lines and payments with what the drawer shows of each, and the sale's other display fields. */
export function saleDisplayFieldsOf(db: Db, sale: DisplayedSale, lines: readonly unknown[], payments: readonly CurrentPayment[]) {
  const shop = db.prepare('SELECT name FROM establishments WHERE id = ?').get(sale.establishment_id) as { name: string };
  const sealed = JSON.parse((db.prepare('SELECT payload FROM journal_entries WHERE id = ?').get(sale.journal_entry_id) as { payload: string }).payload) as SealedPayload;
  const storedValue = db.prepare('SELECT id, kind, code_last4, initial_amount_cents FROM stored_values WHERE id = ?');
  const lineIds = (db.prepare('SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY position').all(sale.id) as { id: string }[]).map((row) => row.id);
  const paymentIds = (db.prepare('SELECT id FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sale.id) as { id: string }[]).map((row) => row.id);
  const cheque = db.prepare('SELECT id FROM cheques WHERE payment_line_id = ? AND withdrawn_entry_id IS NULL');
  const units = saleUnitsByLine(db, sale.id);
  const session = db.prepare('SELECT status FROM cash_sessions WHERE id = ?').get(sale.cash_session_id) as { status: string } | undefined;
  const vat = db
    .prepare('SELECT v.treatment, p.id AS proof_id, p.status AS proof_status FROM sale_vat v LEFT JOIN vat_proofs p ON p.sale_id = v.sale_id WHERE v.sale_id = ?')
    .get(sale.id) as { treatment: string; proof_id: string | null; proof_status: string | null } | undefined;
  const customer = customerOf(db, sale.establishment_id, sale.customer_id);
  return {
    establishment_name: shop.name,
    customer_name: customer ? customer.company_name || [customer.first_name, customer.last_name].filter(Boolean).join(' ') || null : null,
    lines: lines.map((line, index) => ({
      ...(line as object),
      units: units.get(lineIds[index]!) ?? [],
      issued_stored_values: (sealed.gift_cards_issued ?? [])
        .filter((card) => card.line_index === index)
        .map((card) => {
          const row = storedValue.get(card.stored_value_id) as { kind: string; initial_amount_cents: number } | undefined;
          return { stored_value_id: card.stored_value_id, kind: row?.kind ?? 'gift_card', code_last4: card.code_last4, amount_cents: row?.initial_amount_cents ?? 0 };
        }),
    })),
    // The payments as they stand (a correction keeps the ids of the lines it left); what a line spent is sealed at its place in the sale.
    payments: payments.map(({ id, ...payment }) => {
      const spent = sealed.payments?.[paymentIds.indexOf(id)];
      const row = spent?.stored_value_id ? (storedValue.get(spent.stored_value_id) as { id: string; kind: string; code_last4: string } | undefined) : undefined;
      const chequeRow = cheque.get(id) as { id: string } | undefined;
      return { ...payment, stored_value: row ? { id: row.id, kind: row.kind, code_last4: row.code_last4 } : null, cheque_id: chequeRow?.id ?? null };
    }),
    cash_session_open: session?.status === 'open',
    settles_booking: settlesBookingOf(db, sale.id),
    trade_ins: (db.prepare('SELECT id, register_no, value_cents, attestation FROM trade_ins WHERE sale_id = ? ORDER BY position').all(sale.id) as object[]),
    vat_treatment: vat ?? null,
  };
}

/** Which line issued which gift card, as the sale's entry seals it. */
export function sealedGiftCardsOf(cards: readonly { lineIndex: number }[], issued: readonly { id: string; code_last4: string }[]) {
  if (issued.length === 0) return {};
  return { gift_cards_issued: issued.map((card, index) => ({ line_index: cards[index]!.lineIndex, stored_value_id: card.id, code_last4: card.code_last4 })) };
}
