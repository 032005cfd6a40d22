/**
 * A sale's lines and payments are read by their sale and in its order, never by their own id: each
 * table is kept in that order alone (`WITHOUT ROWID`, keyed by sale and position), so that a sale
 * writes one tree per table instead of three (the rows, the index of their id, the index of their
 * place). The ids stay as columns. Rows are copied as they are; the triggers that keep them final
 * are put back unchanged.
 */
export const saleRowsBySale = `
  DROP TRIGGER sale_lines_are_final_update;
  DROP TRIGGER sale_lines_are_final_delete;
  DROP TRIGGER sale_payments_are_final_update;
  DROP TRIGGER sale_payments_are_final_delete;

  CREATE TABLE sale_lines_by_sale (
    id TEXT NOT NULL,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    position INTEGER NOT NULL,
    product_id TEXT,
    variant_id TEXT,
    product_name TEXT NOT NULL,
    variant_label TEXT,
    custom_label TEXT,
    quantity INTEGER NOT NULL,
    unit_ttc_cents INTEGER NOT NULL,
    vat_rate REAL NOT NULL,
    line_ttc_cents INTEGER NOT NULL,
    line_discount_cents INTEGER NOT NULL DEFAULT 0,
    line_discount_input_percent REAL,
    line_discount_input_cents INTEGER,
    eco_part_ttc_cents INTEGER NOT NULL DEFAULT 0,
    sale_pack_id TEXT,
    price_rule_version_id TEXT,
    price_rule_label TEXT,
    list_unit_ttc_cents INTEGER,
    reference_unit_ttc_cents INTEGER,
    manual_price INTEGER NOT NULL DEFAULT 0,
    stored_value INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (sale_id, position)
  ) WITHOUT ROWID;
  INSERT INTO sale_lines_by_sale (id, sale_id, position, product_id, variant_id, product_name, variant_label, custom_label, quantity,
      unit_ttc_cents, vat_rate, line_ttc_cents, line_discount_cents, line_discount_input_percent, line_discount_input_cents,
      eco_part_ttc_cents, sale_pack_id, price_rule_version_id, price_rule_label, list_unit_ttc_cents, reference_unit_ttc_cents,
      manual_price, stored_value)
    SELECT id, sale_id, position, product_id, variant_id, product_name, variant_label, custom_label, quantity,
      unit_ttc_cents, vat_rate, line_ttc_cents, line_discount_cents, line_discount_input_percent, line_discount_input_cents,
      eco_part_ttc_cents, sale_pack_id, price_rule_version_id, price_rule_label, list_unit_ttc_cents, reference_unit_ttc_cents,
      manual_price, stored_value FROM sale_lines;
  DROP TABLE sale_lines;
  ALTER TABLE sale_lines_by_sale RENAME TO sale_lines;

  CREATE TABLE sale_payments_by_sale (
    id TEXT NOT NULL,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    position INTEGER NOT NULL,
    method TEXT NOT NULL,
    payment_scheme TEXT,
    amount_cents INTEGER NOT NULL,
    received_cents INTEGER,
    credit_note_code TEXT,
    gift_card_code TEXT,
    cheque_number TEXT,
    stripe_payment_intent_id TEXT,
    PRIMARY KEY (sale_id, position)
  ) WITHOUT ROWID;
  INSERT INTO sale_payments_by_sale (id, sale_id, position, method, payment_scheme, amount_cents, received_cents, credit_note_code,
      gift_card_code, cheque_number, stripe_payment_intent_id)
    SELECT id, sale_id, position, method, payment_scheme, amount_cents, received_cents, credit_note_code,
      gift_card_code, cheque_number, stripe_payment_intent_id FROM sale_payments;
  DROP TABLE sale_payments;
  ALTER TABLE sale_payments_by_sale RENAME TO sale_payments;

  CREATE TRIGGER sale_lines_are_final_update BEFORE UPDATE ON sale_lines
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_lines_are_final_delete BEFORE DELETE ON sale_lines
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_payments_are_final_update BEFORE UPDATE ON sale_payments
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_payments_are_final_delete BEFORE DELETE ON sale_payments
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
`;
