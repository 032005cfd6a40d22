import { giftCardArticles } from './migrations/gift-card-articles.ts';
import { saleRowsBySale } from './migrations/sale-rows-by-sale.ts';

/**
 * Schema versions, applied in order; the database's `user_version` is the number applied.
 * Never edit a released migration: add the next one.
 */
export const migrations: readonly string[] = [
  `
  CREATE TABLE companies (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE TABLE establishments (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id),
    name TEXT NOT NULL,
    commercial_name TEXT,
    currency TEXT NOT NULL,
    locale TEXT NOT NULL,
    legal_country_code TEXT NOT NULL,
    operating_status TEXT NOT NULL DEFAULT 'active',
    went_live_at TEXT,
    created_at TEXT NOT NULL
  );
  CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    password_hash TEXT,
    locale TEXT NOT NULL DEFAULT 'fr',
    status TEXT NOT NULL DEFAULT 'active',
    created_at TEXT NOT NULL
  );
  CREATE TABLE memberships (
    user_id TEXT NOT NULL REFERENCES users(id),
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    role TEXT NOT NULL CHECK (role IN ('owner', 'operator')),
    permissions TEXT NOT NULL DEFAULT '{}',
    status TEXT NOT NULL DEFAULT 'active',
    PRIMARY KEY (user_id, establishment_id)
  );
  CREATE TABLE registers (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    label TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'active',
    last_seen_at TEXT,
    created_at TEXT NOT NULL
  );
  -- Every register token ever issued; a token superseded by a take-over keeps its row so that
  -- the till still holding it learns it was taken over.
  CREATE TABLE register_tokens (
    token_hash TEXT PRIMARY KEY,
    register_id TEXT NOT NULL REFERENCES registers(id),
    issued_at TEXT NOT NULL,
    superseded_at TEXT
  );
  CREATE TABLE idempotency_keys (
    establishment_id TEXT NOT NULL,
    key TEXT NOT NULL,
    request_fingerprint TEXT NOT NULL,
    status INTEGER NOT NULL,
    body TEXT NOT NULL,
    created_at TEXT NOT NULL,
    PRIMARY KEY (establishment_id, key)
  );
  -- Plain record families of the generic resource layer, one JSON document per record.
  CREATE TABLE records (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    family TEXT NOT NULL,
    id TEXT NOT NULL,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    version_id TEXT NOT NULL,
    data TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE (family, id)
  );
  CREATE INDEX records_by_shop ON records (family, establishment_id, seq);
  CREATE TABLE diagnostics_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    establishment_id TEXT,
    user_id TEXT,
    received_at TEXT NOT NULL,
    report TEXT NOT NULL
  );
  `,
  `
  -- Sign-in and register adoption: resident sessions, claim codes, operator codes and lockouts.
  ALTER TABLE registers ADD COLUMN locked_until TEXT;
  ALTER TABLE registers ADD COLUMN resident_user_id TEXT REFERENCES users(id);
  ALTER TABLE registers ADD COLUMN resident_secret_hash TEXT;
  ALTER TABLE memberships ADD COLUMN pin_hash TEXT;
  -- Shop choices pending after a password sign-in, by ticket hash.
  CREATE TABLE login_tickets (
    ticket_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id),
    stay_signed_in INTEGER NOT NULL,
    expires_at TEXT NOT NULL
  );
  CREATE TABLE login_failures (
    email TEXT NOT NULL COLLATE NOCASE,
    failed_at TEXT NOT NULL
  );
  CREATE INDEX login_failures_by_email ON login_failures (email, failed_at);
  -- A claim code names a register to move, or none for a new one; used once.
  CREATE TABLE claim_codes (
    code_hash TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    register_id TEXT REFERENCES registers(id),
    expires_at TEXT NOT NULL,
    used_at TEXT
  );
  CREATE TABLE pin_failures (
    establishment_id TEXT NOT NULL,
    register_id TEXT,
    failed_at TEXT NOT NULL
  );
  CREATE TABLE handover_tokens (
    token_hash TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    register_id TEXT REFERENCES registers(id),
    issued_at TEXT NOT NULL,
    used_at TEXT
  );
  CREATE TABLE training_sessions (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    user_id TEXT NOT NULL REFERENCES users(id),
    supervisor_user_id TEXT NOT NULL REFERENCES users(id),
    token_hash TEXT NOT NULL UNIQUE,
    started_at TEXT NOT NULL,
    ended_at TEXT
  );
  CREATE TABLE one_time_codes (
    purpose TEXT NOT NULL CHECK (purpose IN ('invitation', 'password_reset')),
    email TEXT NOT NULL COLLATE NOCASE,
    establishment_id TEXT REFERENCES establishments(id),
    code_hash TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    failures INTEGER NOT NULL DEFAULT 0,
    used_at TEXT,
    PRIMARY KEY (purpose, email)
  );
  ALTER TABLE establishments ADD COLUMN training_enabled INTEGER NOT NULL DEFAULT 1;
  -- The training twin of a shop: its own records, so practice never touches the real figures.
  ALTER TABLE establishments ADD COLUMN training_twin_of TEXT REFERENCES establishments(id);
  `,
  `
  -- The two limits that travel with a role, next to its flags.
  ALTER TABLE memberships ADD COLUMN stats_scope_days INTEGER NOT NULL DEFAULT 30;
  ALTER TABLE memberships ADD COLUMN discount_max_pct REAL;
  ALTER TABLE users ADD COLUMN avatar_hue INTEGER;
  `,
  `
  -- The catalogue. Counted quantities (stock_qty, sellable_qty) change only through the stock
  -- ledger (stock_movements), never by writing an article; NULL stock means "not counted".
  CREATE TABLE products (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    type TEXT NOT NULL CHECK (type IN ('consumable', 'service', 'pack')),
    name TEXT NOT NULL,
    price_cents INTEGER,
    vat_rate REAL,
    stock_qty INTEGER,
    sellable_qty INTEGER,
    reserved_qty INTEGER NOT NULL DEFAULT 0,
    purchase_price_cents INTEGER,
    eco_part_ttc_cents INTEGER NOT NULL DEFAULT 0,
    reorder_point INTEGER,
    reorder_quantity INTEGER,
    category_code TEXT,
    gpc_category_id INTEGER,
    barcode TEXT,
    reference TEXT,
    brand TEXT,
    condition TEXT,
    vat_scheme TEXT NOT NULL DEFAULT 'normal',
    model_year INTEGER,
    msrp_ttc_cents INTEGER,
    storage_location TEXT,
    expiry_kind TEXT,
    service_life_months INTEGER,
    internal_note TEXT,
    variant_dimension TEXT,
    labour_minutes INTEGER,
    atelier_request_reason TEXT,
    engraving_required INTEGER NOT NULL DEFAULT 0,
    age_restriction TEXT,
    document_mention TEXT,
    handover_required INTEGER NOT NULL DEFAULT 0,
    tracks_units INTEGER NOT NULL DEFAULT 0,
    pack TEXT,
    for_sale INTEGER NOT NULL DEFAULT 1,
    for_rental INTEGER NOT NULL DEFAULT 0,
    rental_category TEXT,
    needs_completion INTEGER NOT NULL DEFAULT 0,
    is_system INTEGER NOT NULL DEFAULT 0,
    archived_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
  );
  CREATE INDEX products_by_shop ON products (establishment_id, archived_at, name);
  CREATE INDEX products_by_barcode ON products (establishment_id, barcode);
  CREATE TABLE product_variants (
    id TEXT PRIMARY KEY,
    product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    label TEXT NOT NULL,
    barcode TEXT,
    stock_qty INTEGER,
    sellable_qty INTEGER,
    reserved_qty INTEGER NOT NULL DEFAULT 0,
    price_cents INTEGER,
    labour_minutes INTEGER,
    for_sale INTEGER NOT NULL DEFAULT 1,
    for_rental INTEGER NOT NULL DEFAULT 0,
    archived_at TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX product_variants_by_product ON product_variants (product_id, archived_at, position);
  CREATE INDEX product_variants_by_barcode ON product_variants (barcode);
  -- The one stock ledger: every writer (manual form, sales, receipts, inventories, ...) appends.
  CREATE TABLE stock_movements (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    product_id TEXT NOT NULL REFERENCES products(id),
    variant_id TEXT REFERENCES product_variants(id),
    quantity_delta INTEGER NOT NULL,
    direction TEXT NOT NULL CHECK (direction IN ('in', 'out')),
    reason TEXT NOT NULL,
    source TEXT NOT NULL,
    stock_before INTEGER,
    stock_after INTEGER NOT NULL,
    opened_tracking INTEGER NOT NULL DEFAULT 0,
    comment TEXT,
    unit_cost_cents INTEGER,
    beneficiary_customer_id TEXT,
    given_unit_value_ttc_cents INTEGER,
    best_before TEXT,
    operator_user_id TEXT,
    terminal_id TEXT,
    reverses_id TEXT REFERENCES stock_movements(id),
    reversed_by_id TEXT REFERENCES stock_movements(id),
    created_at TEXT NOT NULL
  );
  CREATE INDEX stock_movements_by_shop ON stock_movements (establishment_id, created_at);
  CREATE INDEX stock_movements_by_product ON stock_movements (product_id, variant_id, created_at);
  `,
  `
  -- The shop's trades (a JSON list): they decide its shelves and which branches of the classification come first.
  ALTER TABLE establishments ADD COLUMN trades TEXT NOT NULL DEFAULT '[]';
  `,
  `
  -- Price rules: each rule is a chain of versions; the rule points at its current one.
  CREATE TABLE price_rules (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    current_version_id TEXT NOT NULL,
    archived_at TEXT,
    -- Set once a sale carried the rule or it was announced: such a rule is never deleted.
    used_at TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX price_rules_by_shop ON price_rules (establishment_id, archived_at);
  CREATE TABLE price_rule_versions (
    id TEXT PRIMARY KEY,
    rule_id TEXT NOT NULL REFERENCES price_rules(id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    priority INTEGER NOT NULL,
    active INTEGER NOT NULL,
    phase TEXT NOT NULL,
    definition TEXT NOT NULL,
    created_by TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX price_rule_versions_by_rule ON price_rule_versions (rule_id, created_at);
  `,
  `
  -- Article photos and documents live as files in the data folder; rows keep their names.
  ALTER TABLE products ADD COLUMN image_file TEXT;
  ALTER TABLE products ADD COLUMN image_background TEXT;
  ALTER TABLE products ADD COLUMN image_cutout INTEGER NOT NULL DEFAULT 0;
  ALTER TABLE products ADD COLUMN tarvo_item_id TEXT;
  ALTER TABLE products ADD COLUMN tarvo_rental_category TEXT;
  ALTER TABLE product_variants ADD COLUMN tarvo_item_id TEXT;
  CREATE INDEX products_by_reference ON products (establishment_id, reference) WHERE reference IS NOT NULL;
  CREATE TABLE product_favorites (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    PRIMARY KEY (establishment_id, product_id)
  );
  CREATE TABLE product_documents (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('notice', 'declaration_ce', 'other')),
    source TEXT NOT NULL CHECK (source IN ('file', 'link')),
    stored_file TEXT,
    file_name TEXT,
    size_bytes INTEGER,
    url TEXT,
    label TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX product_documents_by_product ON product_documents (product_id, created_at);
  `,
  `
  -- Justifying documents of stock records. The file lives in the data folder under the document's
  -- id; the sender's file name is kept for display only. A detached document stays on record.
  CREATE TABLE stock_documents (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    owner_kind TEXT NOT NULL,
    owner_id TEXT NOT NULL,
    file_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    uploaded_by_user_id TEXT,
    created_at TEXT NOT NULL,
    detached_at TEXT
  );
  CREATE INDEX stock_documents_by_owner ON stock_documents (establishment_id, owner_kind, owner_id);
  CREATE INDEX stock_movements_by_lot ON stock_movements (product_id, variant_id, best_before);
  `,
  `
  -- Folded texts for the catalogue search, computed by SQLite (search_fold) so that no writer
  -- of articles can leave them stale.
  ALTER TABLE products ADD COLUMN search_name TEXT GENERATED ALWAYS AS (search_fold(name)) VIRTUAL;
  ALTER TABLE products ADD COLUMN search_brand TEXT GENERATED ALWAYS AS (search_fold(brand)) VIRTUAL;
  ALTER TABLE products ADD COLUMN search_reference TEXT GENERATED ALWAYS AS (search_fold(reference)) VIRTUAL;
  ALTER TABLE products ADD COLUMN search_barcode TEXT GENERATED ALWAYS AS (search_fold(barcode)) VIRTUAL;
  ALTER TABLE product_variants ADD COLUMN search_label TEXT GENERATED ALWAYS AS (search_fold(label)) VIRTUAL;
  ALTER TABLE product_variants ADD COLUMN search_barcode TEXT GENERATED ALWAYS AS (search_fold(barcode)) VIRTUAL;
  CREATE INDEX products_by_search_barcode ON products (establishment_id, search_barcode);
  CREATE INDEX product_variants_by_search_barcode ON product_variants (search_barcode);
  `,
  `
  -- The fiscal journal: one chain per shop and till, each entry sealed over the one before.
  CREATE TABLE journal_entries (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    terminal_id TEXT NOT NULL,
    sequence_number INTEGER NOT NULL CHECK (sequence_number >= 1),
    entry_type TEXT NOT NULL,
    occurred_at TEXT NOT NULL,
    amount_total_cents INTEGER NOT NULL,
    operator_user_id TEXT,
    sale_id TEXT,
    cash_session_id TEXT,
    payload TEXT NOT NULL,
    previous_hash TEXT NOT NULL,
    entry_hash TEXT NOT NULL,
    UNIQUE (establishment_id, terminal_id, sequence_number)
  );
  CREATE INDEX journal_entries_by_shop ON journal_entries (establishment_id, occurred_at);
  CREATE TRIGGER journal_entries_are_final_update BEFORE UPDATE ON journal_entries
    BEGIN SELECT RAISE(ABORT, 'JOURNAL_ENTRY_FINAL'); END;
  CREATE TRIGGER journal_entries_are_final_delete BEFORE DELETE ON journal_entries
    BEGIN SELECT RAISE(ABORT, 'JOURNAL_ENTRY_FINAL'); END;

  CREATE TABLE cash_settings (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    default_float_cents INTEGER NOT NULL DEFAULT 0 CHECK (default_float_cents >= 0),
    blind_count_enabled INTEGER NOT NULL DEFAULT 0,
    cash_variance_reason_threshold_cents INTEGER NOT NULL DEFAULT 0 CHECK (cash_variance_reason_threshold_cents >= 0)
  );
  CREATE TABLE cash_sessions (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    terminal_id TEXT NOT NULL REFERENCES registers(id),
    number INTEGER NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('open', 'closed')),
    opened_at TEXT NOT NULL,
    opened_by TEXT NOT NULL REFERENCES users(id),
    opening_float_cents INTEGER NOT NULL CHECK (opening_float_cents >= 0),
    opening_reference_cents INTEGER,
    closed_at TEXT,
    closed_by TEXT REFERENCES users(id),
    forced INTEGER NOT NULL DEFAULT 0,
    counted_cash_cents INTEGER,
    expected_cash_cents INTEGER,
    variance_cents INTEGER,
    card_expected_cents INTEGER,
    card_counted_cents INTEGER,
    variance_reason TEXT,
    variance_reason_comment TEXT,
    opening_entry_id TEXT REFERENCES journal_entries(id),
    closing_entry_id TEXT REFERENCES journal_entries(id),
    variance_entry_id TEXT REFERENCES journal_entries(id),
    UNIQUE (establishment_id, number)
  );
  CREATE UNIQUE INDEX cash_sessions_one_open_per_till ON cash_sessions (establishment_id, terminal_id) WHERE status = 'open';
  CREATE INDEX cash_sessions_by_till ON cash_sessions (establishment_id, terminal_id, closed_at);

  -- The sale record: what was sold, at which prices, paid how; the journal entry seals it.
  CREATE TABLE sales (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    terminal_id TEXT NOT NULL,
    cash_session_id TEXT NOT NULL REFERENCES cash_sessions(id),
    receipt_number TEXT NOT NULL,
    day_sale_ordinal INTEGER,
    idempotency_key TEXT NOT NULL,
    request_digest TEXT NOT NULL,
    operator_user_id TEXT NOT NULL REFERENCES users(id),
    customer_id TEXT,
    note TEXT,
    note_is_public INTEGER NOT NULL DEFAULT 0,
    vat_treatment TEXT,
    total_ht_cents INTEGER NOT NULL,
    total_vat_cents INTEGER NOT NULL,
    total_ttc_cents INTEGER NOT NULL,
    adjustments TEXT NOT NULL DEFAULT '[]',
    by_rate TEXT NOT NULL DEFAULT '[]',
    journal_entry_id TEXT REFERENCES journal_entries(id),
    created_at TEXT NOT NULL,
    UNIQUE (establishment_id, receipt_number),
    UNIQUE (establishment_id, idempotency_key)
  );
  CREATE INDEX sales_by_session ON sales (cash_session_id);
  CREATE TABLE sale_lines (
    id TEXT PRIMARY KEY,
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
    UNIQUE (sale_id, position)
  );
  CREATE TABLE sale_payments (
    id TEXT PRIMARY KEY,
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
    UNIQUE (sale_id, position)
  );
  CREATE INDEX sale_payments_by_sale ON sale_payments (sale_id, method);
  `,
  `
  -- A pack sold on a sale; its components are sale lines carrying its id.
  CREATE TABLE sale_packs (
    id TEXT PRIMARY KEY,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    position INTEGER NOT NULL,
    pack_product_id TEXT NOT NULL,
    pack_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    pricing_mode TEXT NOT NULL CHECK (pricing_mode IN ('components', 'fixed')),
    pack_price_cents INTEGER,
    line_discount_input_percent REAL,
    line_discount_input_cents INTEGER,
    gross_ttc_cents INTEGER NOT NULL,
    total_ttc_cents INTEGER NOT NULL,
    UNIQUE (sale_id, position)
  );
  `,
  `
  -- The legal identity documents print: the company's registration and VAT regime, and each shop's
  -- own names, site number, address and contact. A training twin reads its real shop's record.
  ALTER TABLE companies ADD COLUMN legal_form TEXT;
  ALTER TABLE companies ADD COLUMN legal_country_code TEXT;
  ALTER TABLE companies ADD COLUMN share_capital_cents INTEGER;
  ALTER TABLE companies ADD COLUMN vat_regime TEXT;
  ALTER TABLE companies ADD COLUMN vat_number TEXT;
  ALTER TABLE companies ADD COLUMN vat_on_debits INTEGER NOT NULL DEFAULT 0;
  ALTER TABLE companies ADD COLUMN registration_number TEXT;
  ALTER TABLE companies ADD COLUMN registry_number TEXT;
  ALTER TABLE companies ADD COLUMN registry_locality TEXT;
  ALTER TABLE companies ADD COLUMN mediator_name TEXT;
  ALTER TABLE companies ADD COLUMN address_line1 TEXT;
  ALTER TABLE companies ADD COLUMN address_line2 TEXT;
  ALTER TABLE companies ADD COLUMN postal_code TEXT;
  ALTER TABLE companies ADD COLUMN city TEXT;
  ALTER TABLE companies ADD COLUMN country TEXT;
  ALTER TABLE companies ADD COLUMN website TEXT;
  ALTER TABLE companies ADD COLUMN eco_organisation TEXT;
  ALTER TABLE establishments ADD COLUMN workshop_commercial_name TEXT;
  ALTER TABLE establishments ADD COLUMN rental_commercial_name TEXT;
  ALTER TABLE establishments ADD COLUMN email TEXT;
  ALTER TABLE establishments ADD COLUMN phone TEXT;
  ALTER TABLE establishments ADD COLUMN website TEXT;
  ALTER TABLE establishments ADD COLUMN registration_number TEXT;
  ALTER TABLE establishments ADD COLUMN activity_code TEXT;
  ALTER TABLE establishments ADD COLUMN address_line1 TEXT;
  ALTER TABLE establishments ADD COLUMN address_line2 TEXT;
  ALTER TABLE establishments ADD COLUMN postal_code TEXT;
  ALTER TABLE establishments ADD COLUMN city TEXT;
  ALTER TABLE establishments ADD COLUMN country TEXT;
  -- A line that sold a gift card: stored value, not goods, so a gift receipt has nothing of it to give.
  ALTER TABLE sale_lines ADD COLUMN stored_value INTEGER NOT NULL DEFAULT 0;
  `,
  `
  -- The scripted outbox: every document e-mail the service was asked for, with its delivery status.
  -- A send moved by hand (the test route) is no longer advanced by the clock.
  CREATE TABLE email_sends (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    document_kind TEXT NOT NULL,
    document_id TEXT NOT NULL,
    recipient TEXT NOT NULL,
    -- The address folded to lower case: the same mailbox however it was typed.
    recipient_key TEXT NOT NULL,
    subject TEXT NOT NULL,
    body_html TEXT NOT NULL,
    status TEXT NOT NULL,
    error_code INTEGER,
    scripted INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
  );
  CREATE INDEX email_sends_by_document ON email_sends (establishment_id, document_kind, document_id, created_at);
  -- The shop's texts that pre-fill its document e-mails, one row per kind once written.
  CREATE TABLE customer_messages (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    kind TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    paragraphs TEXT NOT NULL DEFAULT '{}',
    default_locale TEXT NOT NULL DEFAULT 'fr',
    updated_at TEXT NOT NULL,
    PRIMARY KEY (establishment_id, kind)
  );
  -- How a receipt reaches the customer when the cashier makes no choice; NULL: none set.
  ALTER TABLE establishments ADD COLUMN receipt_delivery_default TEXT;
  `,
  `
  -- What a shop's customer displays say and offer; a shop without a row gets the defaults.
  CREATE TABLE customer_display_settings (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    welcome_line_1 TEXT,
    welcome_line_2 TEXT,
    thanks_message TEXT,
    review_url TEXT,
    review_caption TEXT,
    offer_self_entry INTEGER NOT NULL DEFAULT 1,
    offer_language_menu INTEGER NOT NULL DEFAULT 1,
    offer_receipt_email INTEGER NOT NULL DEFAULT 1,
    offer_receipt_qr INTEGER NOT NULL DEFAULT 1,
    updated_at TEXT NOT NULL
  );
  `,
  `
  -- The shop's sale counter: the last receipt number given and the sales of its current business
  -- day, moved in each sale's transaction.
  CREATE TABLE sale_counters (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    receipts INTEGER NOT NULL,
    day TEXT NOT NULL,
    day_sales INTEGER NOT NULL
  );
  -- A session's closing figures are read from its sealed entries.
  CREATE INDEX journal_entries_by_session ON journal_entries (cash_session_id, entry_type);
  -- A customer's purchases, by date; a sale without a customer costs the index nothing.
  CREATE INDEX sales_by_customer ON sales (establishment_id, customer_id, created_at) WHERE customer_id IS NOT NULL;
  -- What a sale writes besides its own rows, kept small: a movement without a lot date takes no
  -- room in the lot index (its only reader asks for dated lots), and a sale's payments are read
  -- by their sale and position alone.
  DROP INDEX stock_movements_by_lot;
  CREATE INDEX stock_movements_by_lot ON stock_movements (product_id, variant_id, best_before) WHERE best_before IS NOT NULL;
  DROP INDEX sale_payments_by_sale;
  -- Wrong passwords count per client, so that no one can lock an account out from elsewhere.
  ALTER TABLE login_failures ADD COLUMN client_address TEXT NOT NULL DEFAULT '';
  CREATE INDEX login_failures_by_client ON login_failures (client_address, failed_at);
  -- A recorded sale is final, as its journal entry is: its lines, packs and payments never change
  -- and nothing is deleted. The customer attached and the note are the corrections the till may make
  -- afterwards, so only those columns stay writable.
  CREATE TRIGGER sales_are_final_update BEFORE UPDATE OF id, establishment_id, terminal_id, cash_session_id, receipt_number,
      day_sale_ordinal, idempotency_key, request_digest, operator_user_id, vat_treatment, total_ht_cents, total_vat_cents,
      total_ttc_cents, adjustments, by_rate, journal_entry_id, created_at ON sales
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sales_are_final_delete BEFORE DELETE ON sales
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_lines_are_final_update BEFORE UPDATE ON sale_lines
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_lines_are_final_delete BEFORE DELETE ON sale_lines
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_packs_are_final_update BEFORE UPDATE ON sale_packs
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_packs_are_final_delete BEFORE DELETE ON sale_packs
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_payments_are_final_update BEFORE UPDATE ON sale_payments
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  CREATE TRIGGER sale_payments_are_final_delete BEFORE DELETE ON sale_payments
    BEGIN SELECT RAISE(ABORT, 'SALE_RECORD_FINAL'); END;
  `,
  `
  -- What the service tells a shop's tills about (a failed e-mail, an automatic closure...), newest
  -- first; one read mark per shop.
  CREATE TABLE notifications (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    kind TEXT NOT NULL,
    severity TEXT NOT NULL CHECK (severity IN ('info', 'warning', 'critical')),
    params TEXT NOT NULL,
    created_at TEXT NOT NULL,
    read_at TEXT
  );
  CREATE INDEX notifications_by_shop ON notifications (establishment_id, created_at);
  `,
  `
  -- The till's licence number, given by the service the first time the shop's profile is read.
  ALTER TABLE establishments ADD COLUMN licence_number TEXT;
  CREATE UNIQUE INDEX establishments_by_licence ON establishments (licence_number) WHERE licence_number IS NOT NULL;
  `,
  saleRowsBySale,
  `
  -- Whether the shop has its customers sign on screen.
  ALTER TABLE establishments ADD COLUMN customer_signature_enabled INTEGER NOT NULL DEFAULT 0;
  -- The evidence of a customer's signature, on paper, or that none was given, for a document of the
  -- shop as it stood (its hash). Kept as recorded: only the image may be erased later.
  CREATE TABLE signature_evidences (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    kind TEXT NOT NULL,
    subject_id TEXT NOT NULL,
    outcome TEXT NOT NULL,
    snapshot_hash TEXT NOT NULL,
    revision INTEGER,
    declined_line_ids TEXT NOT NULL DEFAULT '[]',
    signer_name TEXT,
    guardian_name TEXT,
    method TEXT,
    channel TEXT,
    png BLOB,
    image_erased INTEGER NOT NULL DEFAULT 0,
    operator_user_id TEXT NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL
  );
  CREATE INDEX signature_evidences_by_subject ON signature_evidences (establishment_id, kind, subject_id, created_at);
  CREATE TRIGGER signature_evidences_are_final BEFORE UPDATE OF id, establishment_id, kind, subject_id, outcome, snapshot_hash,
      revision, declined_line_ids, signer_name, guardian_name, method, channel, operator_user_id, created_at ON signature_evidences
    BEGIN SELECT RAISE(ABORT, 'SIGNATURE_EVIDENCE_FINAL'); END;
  CREATE TRIGGER signature_evidences_are_kept BEFORE DELETE ON signature_evidences
    BEGIN SELECT RAISE(ABORT, 'SIGNATURE_EVIDENCE_FINAL'); END;
  `,
  `
  -- Money entering or leaving a drawer outside a sale; a cancellation is a row of its own that
  -- points at the movement it cancels, and each row has its sealed entry.
  CREATE TABLE cash_movements (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    terminal_id TEXT NOT NULL REFERENCES registers(id),
    cash_session_id TEXT NOT NULL REFERENCES cash_sessions(id),
    direction TEXT NOT NULL CHECK (direction IN ('out', 'in', 'bank_deposit')),
    category TEXT NOT NULL,
    amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
    label TEXT,
    supplier_invoice_id TEXT,
    reverses_movement_id TEXT UNIQUE REFERENCES cash_movements(id),
    operator_user_id TEXT,
    journal_entry_id TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX cash_movements_by_shop ON cash_movements (establishment_id, created_at);
  -- Corrections after the close: the journal changes, the counted drawer does not.
  CREATE TABLE cash_movement_regularisations (
    id TEXT PRIMARY KEY,
    movement_id TEXT NOT NULL REFERENCES cash_movements(id),
    previous_amount_cents INTEGER NOT NULL,
    previous_label TEXT,
    amount_cents INTEGER NOT NULL,
    label TEXT,
    reason TEXT NOT NULL,
    operator_user_id TEXT,
    journal_entry_id TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX regularisations_by_movement ON cash_movement_regularisations (movement_id, created_at);
  `,
  `
  -- The cheques taken in payment, one per sale payment by cheque, followed until the bank has them;
  -- a deposit slip lists its cheques, and a reversed slip gives them back.
  CREATE TABLE cheque_deposits (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    terminal_id TEXT NOT NULL,
    deposited_on TEXT NOT NULL,
    note TEXT,
    total_cents INTEGER NOT NULL,
    cheque_count INTEGER NOT NULL,
    operator_user_id TEXT,
    journal_entry_id TEXT NOT NULL,
    reversed_at TEXT,
    reversal_entry_id TEXT,
    created_at TEXT NOT NULL
  );
  CREATE TABLE cheques (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sale_payment_id TEXT NOT NULL UNIQUE,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    amount_cents INTEGER NOT NULL,
    number TEXT,
    drawee_bank TEXT,
    drawer_name TEXT,
    depositable_from TEXT NOT NULL,
    note TEXT,
    deposit_id TEXT REFERENCES cheque_deposits(id),
    rejected_on TEXT,
    rejection_reason TEXT,
    rejection_note TEXT,
    rejection_fee_cents INTEGER,
    taken_at TEXT NOT NULL
  );
  CREATE INDEX cheques_by_shop ON cheques (establishment_id, taken_at);
  CREATE TABLE cheque_deposit_items (
    deposit_id TEXT NOT NULL REFERENCES cheque_deposits(id),
    cheque_id TEXT NOT NULL REFERENCES cheques(id),
    PRIMARY KEY (deposit_id, cheque_id)
  );
  `,
  `
  CREATE TABLE card_readers (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    label TEXT NOT NULL,
    compatible INTEGER NOT NULL DEFAULT 1,
    status TEXT NOT NULL DEFAULT 'online',
    held_elsewhere INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
  );
  CREATE TABLE card_reader_defaults (
    register_id TEXT PRIMARY KEY REFERENCES registers(id),
    reader_id TEXT NOT NULL REFERENCES card_readers(id)
  );
  CREATE TABLE card_terminal_scripts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    outcome TEXT NOT NULL,
    polls INTEGER NOT NULL,
    failure_code TEXT,
    lose_answer INTEGER NOT NULL DEFAULT 0
  );
  CREATE TABLE card_payments (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    register_id TEXT NOT NULL,
    reader_id TEXT NOT NULL REFERENCES card_readers(id),
    purpose TEXT NOT NULL,
    amount_cents INTEGER NOT NULL,
    status TEXT NOT NULL,
    phase TEXT NOT NULL,
    outcome TEXT NOT NULL,
    polls_left INTEGER NOT NULL,
    failure_code TEXT,
    card_brand TEXT,
    card_last4 TEXT,
    sale_id TEXT REFERENCES sales(id),
    created_at TEXT NOT NULL,
    ended_at TEXT
  );
  CREATE INDEX card_payments_by_status ON card_payments (establishment_id, status);
  `,
  `
  CREATE TABLE rental_orders (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    reference TEXT NOT NULL,
    customer_name TEXT NOT NULL,
    has_reservation INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
  );
  CREATE TABLE cautions (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    order_id TEXT NOT NULL REFERENCES rental_orders(id),
    terminal_id TEXT NOT NULL,
    method TEXT NOT NULL,
    status TEXT NOT NULL,
    held_cents INTEGER NOT NULL,
    captured_cents INTEGER NOT NULL DEFAULT 0,
    capture_nature TEXT,
    capture_reason TEXT,
    card_payment_id TEXT REFERENCES card_payments(id),
    cheque_number TEXT,
    cheque_bank TEXT,
    mit_consent_version TEXT,
    operation TEXT,
    failure_code TEXT,
    operator_user_id TEXT,
    taken_at TEXT NOT NULL
  );
  CREATE INDEX cautions_by_order ON cautions (establishment_id, order_id);
  `,
  `
  CREATE TABLE payment_tenders (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    tenders TEXT NOT NULL,
    updated_at TEXT NOT NULL
  );
  `,
  // Credit notes and gift cards: the code is a bearer credential, kept as a hash to find it by and
  // sealed for the owner's reveal; the balance never goes below zero.
  `
  CREATE TABLE stored_values (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    kind TEXT NOT NULL CHECK (kind IN ('credit_note', 'gift_card')),
    code_hash TEXT NOT NULL UNIQUE,
    code_sealed TEXT NOT NULL,
    code_last4 TEXT NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('inactive', 'active', 'cancelled', 'refunded')),
    initial_amount_cents INTEGER NOT NULL CHECK (initial_amount_cents >= 0),
    balance_cents INTEGER NOT NULL CHECK (balance_cents >= 0),
    issued_at TEXT NOT NULL,
    expires_on TEXT,
    customer_id TEXT,
    batch_id TEXT,
    sale_id TEXT,
    cancel_reason TEXT
  );
  CREATE INDEX stored_values_by_shop ON stored_values (establishment_id, issued_at);
  CREATE TABLE stored_value_movements (
    id TEXT PRIMARY KEY,
    stored_value_id TEXT NOT NULL REFERENCES stored_values(id),
    kind TEXT NOT NULL,
    amount_cents INTEGER NOT NULL,
    sale_id TEXT,
    reason TEXT,
    operator_user_id TEXT,
    at TEXT NOT NULL
  );
  CREATE INDEX stored_value_movements_by_card ON stored_value_movements (stored_value_id, at);
  ALTER TABLE establishments ADD COLUMN gift_card_validity_months INTEGER NOT NULL DEFAULT 12;
  ALTER TABLE establishments ADD COLUMN sells_gift_cards INTEGER NOT NULL DEFAULT 1;
  `,
  `
  CREATE TABLE promo_codes (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    code TEXT NOT NULL,
    description TEXT,
    discount_percent REAL,
    discount_cents INTEGER,
    min_cart_cents INTEGER,
    max_uses INTEGER,
    valid_from TEXT NOT NULL,
    valid_until TEXT NOT NULL,
    archived_at TEXT,
    uses_count INTEGER NOT NULL DEFAULT 0,
    created_by TEXT NOT NULL,
    created_at TEXT NOT NULL,
    UNIQUE (establishment_id, code)
  );
  CREATE TABLE promo_code_uses (
    id TEXT PRIMARY KEY,
    promo_code_id TEXT NOT NULL REFERENCES promo_codes(id),
    sale_id TEXT NOT NULL UNIQUE REFERENCES sales(id),
    receipt_number TEXT NOT NULL,
    discount_cents INTEGER NOT NULL,
    operator_user_id TEXT NOT NULL,
    used_at TEXT NOT NULL
  );
  CREATE INDEX promo_code_uses_by_code ON promo_code_uses (promo_code_id, used_at);
  `,
  `
  -- Objects bought back from a customer as part of a sale's payment. Each one is an entry of the
  -- shop's trade-in register, numbered without gaps; the seller is named once per sale.
  CREATE TABLE trade_in_sellers (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sale_id TEXT NOT NULL UNIQUE REFERENCES sales(id),
    seller_kind TEXT NOT NULL CHECK (seller_kind IN ('private', 'business')),
    full_name TEXT,
    address_line TEXT,
    postal_code TEXT,
    city TEXT,
    country_code TEXT,
    id_document_kind TEXT,
    id_document_number TEXT,
    id_document_issued_on TEXT,
    birth_date TEXT,
    birth_place TEXT,
    same_as_customer INTEGER NOT NULL DEFAULT 0,
    identity_erased_at TEXT,
    created_at TEXT NOT NULL
  );
  CREATE TABLE trade_ins (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    register_no INTEGER NOT NULL,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    seller_id TEXT NOT NULL REFERENCES trade_in_sellers(id),
    position INTEGER NOT NULL,
    product_id TEXT NOT NULL REFERENCES products(id),
    variant_id TEXT,
    kind TEXT NOT NULL,
    brand TEXT,
    model TEXT,
    serial_number TEXT,
    fnuci_number TEXT,
    condition TEXT NOT NULL CHECK (condition IN ('used', 'refurbished')),
    value_cents INTEGER NOT NULL CHECK (value_cents > 0),
    resale_price_cents INTEGER NOT NULL CHECK (resale_price_cents >= 0),
    attributes TEXT,
    note TEXT,
    attestation TEXT NOT NULL DEFAULT 'unsigned' CHECK (attestation IN ('unsigned', 'signed', 'erased')),
    created_at TEXT NOT NULL,
    UNIQUE (establishment_id, register_no)
  );
  CREATE INDEX trade_ins_by_day ON trade_ins (establishment_id, created_at);
  `,
  `
  CREATE TABLE vat_checks (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    country_code TEXT NOT NULL,
    vat_number TEXT NOT NULL,
    status TEXT NOT NULL,
    consulted_at TEXT NOT NULL
  );
  CREATE INDEX vat_checks_by_shop ON vat_checks (establishment_id, consulted_at);
  CREATE TABLE sale_vat (
    sale_id TEXT PRIMARY KEY REFERENCES sales(id),
    treatment TEXT NOT NULL,
    vat_check_id TEXT REFERENCES vat_checks(id),
    unverified_accepted INTEGER NOT NULL DEFAULT 0
  );
  CREATE TABLE vat_proofs (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sale_id TEXT NOT NULL UNIQUE REFERENCES sales(id),
    deadline_at TEXT NOT NULL,
    status TEXT NOT NULL,
    proven_at TEXT,
    document_id TEXT,
    regularised_at TEXT,
    regularisation_entry_id TEXT
  );
  CREATE INDEX vat_proofs_by_shop ON vat_proofs (establishment_id, status, deadline_at);
  `,
  `
  CREATE TABLE payment_accounts (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    account_id TEXT NOT NULL,
    details_submitted INTEGER NOT NULL DEFAULT 0,
    charges_enabled INTEGER NOT NULL DEFAULT 0,
    billing_customer_missing INTEGER NOT NULL DEFAULT 0,
    onboarding_token TEXT,
    location_id TEXT,
    created_at TEXT NOT NULL
  );
  CREATE TABLE card_reader_codes (
    reader_id TEXT PRIMARY KEY REFERENCES card_readers(id) ON DELETE CASCADE,
    code TEXT NOT NULL
  );
  `,
  // Gift cards printed in batches, each card inactive until a sale activates it.
  `
  CREATE TABLE stored_value_batches (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    label TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    fixed_amount_cents INTEGER,
    created_at TEXT NOT NULL
  );
  `,
  // The look of a shop's gift cards, and the image behind them.
  `
  CREATE TABLE gift_card_designs (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    name TEXT,
    color TEXT NOT NULL,
    lines TEXT NOT NULL,
    verso TEXT,
    show_logo INTEGER NOT NULL,
    background BLOB,
    background_type TEXT
  );
  `,
  // The system articles a shop sells without a catalogue entry of its own (the gift card).
  `
  ALTER TABLE products ADD COLUMN system_kind TEXT;
  `,
  // A shop's technical-event log (closures, exports, tills, versions, verifications), chained
  // like the journal but on its own, and as final.
  `
  CREATE TABLE technical_events (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sequence_number INTEGER NOT NULL CHECK (sequence_number >= 1),
    occurred_at TEXT NOT NULL,
    event_code TEXT NOT NULL,
    actor_user_id TEXT,
    terminal_id TEXT,
    sale_id TEXT,
    payload TEXT NOT NULL,
    previous_hash TEXT NOT NULL,
    event_hash TEXT NOT NULL,
    UNIQUE (establishment_id, sequence_number)
  );
  CREATE INDEX technical_events_by_time ON technical_events (establishment_id, occurred_at);
  CREATE TRIGGER technical_events_are_final_update BEFORE UPDATE ON technical_events
    BEGIN SELECT RAISE(ABORT, 'TECHNICAL_EVENT_FINAL'); END;
  CREATE TRIGGER technical_events_are_final_delete BEFORE DELETE ON technical_events
    BEGIN SELECT RAISE(ABORT, 'TECHNICAL_EVENT_FINAL'); END;
  `,
  // Sealed closures of a shop, one per scope and number; each names the journal entry that seals it.
  `
  CREATE TABLE fiscal_closures (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    period_type TEXT NOT NULL CHECK (period_type IN ('daily', 'monthly', 'yearly')),
    closure_number INTEGER NOT NULL CHECK (closure_number >= 1),
    business_date TEXT NOT NULL,
    period_start TEXT,
    period_end TEXT NOT NULL,
    closed_by TEXT,
    closed_at TEXT NOT NULL,
    included_in TEXT REFERENCES fiscal_closures(id),
    journal_entry_id TEXT NOT NULL,
    UNIQUE (establishment_id, period_type, closure_number)
  );
  CREATE TABLE fiscal_closure_entries (
    journal_entry_id TEXT PRIMARY KEY REFERENCES journal_entries(id),
    closure_id TEXT NOT NULL REFERENCES fiscal_closures(id)
  );
  CREATE UNIQUE INDEX fiscal_closures_one_per_day ON fiscal_closures (establishment_id, business_date) WHERE period_type = 'daily';
  CREATE TABLE closure_schedules (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    closing_hour INTEGER NOT NULL,
    fiscal_year_start_month INTEGER NOT NULL,
    auto_daily_close INTEGER NOT NULL
  );
  `,
  giftCardArticles,
  // Journal refunds of a sale: each names its sealed entry (whose payload holds what it refunded),
  // the units put back in stock since, the shop's refund receipt counter, and the card provider's
  // side of card refunds (one per card payment and refund key, kept whatever the refund's fate).
  `
  CREATE TABLE sale_refunds (
    journal_entry_id TEXT PRIMARY KEY REFERENCES journal_entries(id),
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sale_id TEXT NOT NULL REFERENCES sales(id),
    created_at TEXT NOT NULL
  );
  CREATE INDEX sale_refunds_by_sale ON sale_refunds (sale_id, created_at);
  CREATE TABLE refund_restocks (
    id TEXT PRIMARY KEY,
    refund_entry_id TEXT NOT NULL REFERENCES sale_refunds(journal_entry_id),
    sale_line_id TEXT NOT NULL,
    units INTEGER NOT NULL CHECK (units > 0),
    stock_movement_id TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX refund_restocks_by_refund ON refund_restocks (refund_entry_id);
  CREATE TABLE refund_counters (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    refunds INTEGER NOT NULL
  );
  CREATE TABLE card_refunds (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    card_payment_id TEXT NOT NULL REFERENCES card_payments(id),
    refund_key TEXT NOT NULL,
    amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
    status TEXT NOT NULL CHECK (status IN ('succeeded', 'declined')),
    failure_code TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (card_payment_id, refund_key)
  );
  CREATE TABLE card_refund_scripts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    establishment_id TEXT NOT NULL,
    outcome TEXT NOT NULL CHECK (outcome IN ('succeed', 'decline', 'lose_answer')),
    failure_code TEXT
  );
  `,
  // Serialised units: each unit of an article tracked one by one, and the units each sale line sold.
  `
  CREATE TABLE tracked_items (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    product_id TEXT NOT NULL REFERENCES products(id),
    variant_id TEXT,
    serial_number TEXT,
    state TEXT NOT NULL CHECK (state IN ('in_stock', 'sold')),
    for_sale INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
  );
  CREATE INDEX tracked_items_by_article ON tracked_items (establishment_id, product_id, variant_id, state);
  CREATE TABLE sale_line_units (
    id TEXT PRIMARY KEY,
    sale_id TEXT NOT NULL REFERENCES sales(id),
    sale_line_id TEXT NOT NULL,
    tracked_item_id TEXT NOT NULL REFERENCES tracked_items(id),
    returned INTEGER NOT NULL DEFAULT 0,
    traded_in INTEGER NOT NULL DEFAULT 0
  );
  CREATE INDEX sale_line_units_by_sale ON sale_line_units (sale_id);
  `,
  // A sale's entries (its sale entry and the corrections of it) found without walking the journal.
  `
  CREATE INDEX journal_entries_by_sale ON journal_entries (sale_id, entry_type);
  `,
  `
  -- The refund a return recorded under its key, so that a retry of its exchange sale does not refund again.
  CREATE TABLE return_refunds (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    idempotency_key TEXT NOT NULL,
    refund_entry_id TEXT NOT NULL,
    credit_note_id TEXT,
    reply TEXT NOT NULL,
    created_at TEXT NOT NULL,
    PRIMARY KEY (establishment_id, idempotency_key)
  );
  `,
  `
  -- The payment line a cheque stands for once a correction has rewritten the sale's payments, and
  -- the correction that took it out of the register when its line went.
  ALTER TABLE cheques ADD COLUMN payment_line_id TEXT;
  UPDATE cheques SET payment_line_id = sale_payment_id;
  ALTER TABLE cheques ADD COLUMN withdrawn_entry_id TEXT;
  `,
  `
  -- A traded-in object a return unwound: given back to its seller, or its share paid back in cash.
  CREATE TABLE trade_in_returns (
    trade_in_id TEXT PRIMARY KEY REFERENCES trade_ins(id),
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    outcome TEXT NOT NULL CHECK (outcome IN ('given_back', 'money_refund')),
    amount_cents INTEGER NOT NULL CHECK (amount_cents >= 0),
    refund_entry_id TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  `,
  `
  -- The serialised units each refund took back, and when each went back on the shelf.
  CREATE TABLE refund_units (
    refund_entry_id TEXT NOT NULL,
    sale_line_unit_id TEXT NOT NULL REFERENCES sale_line_units(id),
    restocked_at TEXT,
    PRIMARY KEY (refund_entry_id, sale_line_unit_id)
  );
  `,
  `
  -- The new sale an exchange recorded with its refund, whose receipt names the refund.
  ALTER TABLE return_refunds ADD COLUMN exchange_sale_id TEXT;
  CREATE INDEX return_refunds_by_exchange_sale ON return_refunds (exchange_sale_id) WHERE exchange_sale_id IS NOT NULL;
  `,
  `
  -- The shop's chart of accounts: its journal, and the accounts it chose over the suggested ones.
  CREATE TABLE accounting_settings (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    journal_code TEXT NOT NULL,
    journal_label TEXT NOT NULL,
    default_revenue_account TEXT NOT NULL
  );
  CREATE TABLE accounting_accounts (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    section TEXT NOT NULL CHECK (section IN ('category', 'settlement', 'vat', 'exempt_revenue')),
    key TEXT NOT NULL,
    account TEXT NOT NULL,
    label TEXT,
    PRIMARY KEY (establishment_id, section, key)
  );
  `,
  `
  -- The shop's invoices and credit notes, numbered without gaps per shop, kind and year. The chain
  -- is read from corrects_invoice_id: a credit note names the invoice it cancels, a replacement the
  -- invoice it replaces. What the document says is frozen at issue.
  CREATE TABLE invoices (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    number TEXT NOT NULL,
    doc_type TEXT NOT NULL CHECK (doc_type IN ('invoice', 'credit_note')),
    issued_at TEXT NOT NULL,
    sale_id TEXT REFERENCES sales(id),
    booking_entry_id TEXT,
    customer_id TEXT,
    customer_snapshot TEXT NOT NULL,
    lines_snapshot TEXT NOT NULL,
    payment_methods TEXT NOT NULL DEFAULT '[]',
    note_snapshot TEXT,
    total_ht_cents INTEGER NOT NULL,
    total_vat_cents INTEGER NOT NULL,
    total_ttc_cents INTEGER NOT NULL CHECK (total_ttc_cents >= 0),
    operator_user_id TEXT NOT NULL REFERENCES users(id),
    corrects_invoice_id TEXT REFERENCES invoices(id),
    outdated_reasons TEXT NOT NULL DEFAULT '[]',
    pdf_status TEXT NOT NULL CHECK (pdf_status IN ('pending', 'done', 'failed')),
    pdf_ready_at TEXT,
    last_email_status TEXT,
    last_email_sent_at TEXT,
    UNIQUE (establishment_id, number)
  );
  CREATE INDEX invoices_by_sale ON invoices (sale_id) WHERE sale_id IS NOT NULL;
  CREATE INDEX invoices_by_booking_entry ON invoices (booking_entry_id) WHERE booking_entry_id IS NOT NULL;
  CREATE INDEX invoices_by_corrected ON invoices (corrects_invoice_id) WHERE corrects_invoice_id IS NOT NULL;
  -- One credit note per invoice and one replacement per invoice.
  CREATE UNIQUE INDEX invoices_one_link_per_kind ON invoices (corrects_invoice_id, doc_type) WHERE corrects_invoice_id IS NOT NULL;
  CREATE TABLE invoice_counters (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    prefix TEXT NOT NULL,
    year INTEGER NOT NULL,
    last_number INTEGER NOT NULL,
    PRIMARY KEY (establishment_id, prefix, year)
  );
  CREATE TABLE invoice_settings (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    e_invoicing_active INTEGER NOT NULL DEFAULT 0,
    auto_invoice INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NOT NULL
  );
  `,
  `
  -- An invoice's last e-mail is read from its sends.
  ALTER TABLE invoices DROP COLUMN last_email_status;
  ALTER TABLE invoices DROP COLUMN last_email_sent_at;
  `,
  `
  -- Payments of rental bookings taken on the rental platform, by the platform's journal entry id,
  -- and the invoices the platform issued itself, mirrored for the shop's list.
  CREATE TABLE booking_payments (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    order_id TEXT NOT NULL REFERENCES rental_orders(id),
    journal_entry_id TEXT NOT NULL UNIQUE,
    state TEXT NOT NULL CHECK (state IN ('invoiceable', 'not_invoiceable', 'collected_at_counter', 'cancelled', 'no_vat_rate', 'amounts_inconsistent')),
    customer_id TEXT,
    label TEXT NOT NULL,
    amount_ttc_cents INTEGER NOT NULL CHECK (amount_ttc_cents > 0),
    vat_rate REAL,
    paid_at TEXT NOT NULL
  );
  CREATE TABLE platform_invoices (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    number TEXT NOT NULL,
    issued_at TEXT NOT NULL,
    booking_entry_id TEXT,
    customer_name TEXT NOT NULL,
    total_ttc_cents INTEGER NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('not_eligible', 'transmitting', 'deposited', 'cashed', 'refused', 'rejected')),
    pdf TEXT NOT NULL CHECK (pdf IN ('available', 'not_available', 'missing'))
  );
  CREATE INDEX platform_invoices_by_shop ON platform_invoices (establishment_id, issued_at);
  `,
  `
  -- The accountant's mailboxes (at most three, in the order given) and software; a bounce marks a mailbox undeliverable until the list is sent again.
  CREATE TABLE accountant_addresses (
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    position INTEGER NOT NULL,
    address TEXT NOT NULL,
    undeliverable INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (establishment_id, position)
  );
  CREATE TABLE accountant_settings (
    establishment_id TEXT PRIMARY KEY REFERENCES establishments(id),
    software TEXT
  );
  -- Files staged for one send to the accountant: sent once, or dropped when they expire.
  CREATE TABLE accountant_staged_files (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    file_name TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    content BLOB NOT NULL,
    delivery TEXT NOT NULL CHECK (delivery IN ('attachment', 'link')),
    compressed INTEGER NOT NULL,
    link_expires_at TEXT,
    expires_at TEXT NOT NULL,
    sent_at TEXT,
    created_at TEXT NOT NULL
  );
  `,
  `
  -- The publisher's part 1 of the conformity attestation the shops sign: one current version.
  CREATE TABLE attestation_publisher (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version_id TEXT NOT NULL,
    version_root TEXT NOT NULL,
    signatory_name TEXT NOT NULL,
    signatory_title TEXT NOT NULL,
    signed_on TEXT NOT NULL
  );
  INSERT INTO attestation_publisher (id, version_id, version_root, signatory_name, signatory_title, signed_on)
    VALUES (1, 'att-2026-1', '2026.1', 'Hélène Marchal', 'Présidente', '2026-01-05');
  -- The part 2 signatures of a shop, with the identity and version they certified.
  CREATE TABLE attestation_signatures (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    version_id TEXT NOT NULL,
    version_root TEXT NOT NULL,
    publisher_signatory_name TEXT NOT NULL,
    publisher_signatory_title TEXT NOT NULL,
    publisher_signed_on TEXT NOT NULL,
    certification_version TEXT NOT NULL,
    signer_name TEXT NOT NULL,
    signer_title TEXT NOT NULL,
    signed_place TEXT NOT NULL,
    acquired_on TEXT NOT NULL,
    in_use_since TEXT NOT NULL,
    legal_name TEXT NOT NULL,
    company_registration TEXT NOT NULL,
    site_registration TEXT NOT NULL,
    address TEXT NOT NULL,
    signed_at TEXT NOT NULL
  );
  CREATE INDEX attestation_signatures_by_shop ON attestation_signatures (establishment_id, signed_at);
  `,
  `
  -- Exports of a filtered list of invoices as one ZIP: the documents chosen when asked, the archive made once its preparation time is over, dropped once it expires.
  CREATE TABLE invoice_export_jobs (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    requested_by TEXT NOT NULL,
    filter TEXT NOT NULL,
    period_from TEXT,
    period_to TEXT,
    filtered INTEGER NOT NULL,
    documents TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('pending', 'ready', 'failed')),
    included_count INTEGER NOT NULL DEFAULT 0,
    skipped_count INTEGER NOT NULL DEFAULT 0,
    archive BLOB,
    created_at TEXT NOT NULL,
    ready_at TEXT NOT NULL,
    expires_at TEXT
  );
  CREATE INDEX invoice_export_jobs_by_shop ON invoice_export_jobs (establishment_id, created_at);
  `,
  `
  -- The marking number a serialised unit carries and how it came by it (null for units marked before
  -- the origin was kept), and the shop's declarations of the markings it assigned and released: each
  -- keeps the row as it was declared, and an assignment the owner it was declared for.
  CREATE TABLE unit_markings (
    tracked_item_id TEXT PRIMARY KEY REFERENCES tracked_items(id),
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    fnuci TEXT NOT NULL,
    marking_origin TEXT CHECK (marking_origin IN ('applied', 'transfer', 'preexisting'))
  );
  CREATE TABLE marking_declarations (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    sale_line_unit_id TEXT NOT NULL,
    event TEXT NOT NULL CHECK (event IN ('assignment', 'release')),
    fnuci TEXT NOT NULL,
    customer_id TEXT,
    declared_on TEXT NOT NULL,
    note TEXT,
    author_user_id TEXT NOT NULL REFERENCES users(id),
    row TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX marking_declarations_by_unit ON marking_declarations (establishment_id, sale_line_unit_id, event);
  `,
  `
  -- The shop's signed archives of its journal and closures: the ZIP file made on request or by a
  -- monthly or yearly closure, pending until its making time has passed.
  CREATE TABLE archive_exports (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    first_day TEXT NOT NULL,
    last_day TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('pending', 'ready', 'failed')),
    ready_at TEXT,
    closure_period_type TEXT CHECK (closure_period_type IN ('monthly', 'yearly')),
    closure_number INTEGER,
    content BLOB,
    created_by TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX archive_exports_by_shop ON archive_exports (establishment_id, created_at);
  `,
  `
  -- The shop's customer segments: a named rule (JSON) the service evaluates over its customers.
  CREATE TABLE customer_segments (
    id TEXT PRIMARY KEY,
    establishment_id TEXT NOT NULL REFERENCES establishments(id),
    name TEXT NOT NULL,
    definition TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
  );
  CREATE INDEX customer_segments_by_shop ON customer_segments (establishment_id);
  `,
  `
  -- A training twin no longer used for training keeps its journal, read-only, with the day it was retired.
  ALTER TABLE establishments ADD COLUMN retired_at TEXT;
  `,
  `
  -- The customer a rental booking is for, when it names one of the shop's records, its first day and its total.
  ALTER TABLE rental_orders ADD COLUMN customer_id TEXT;
  ALTER TABLE rental_orders ADD COLUMN starts_at TEXT;
  ALTER TABLE rental_orders ADD COLUMN total_ttc_cents INTEGER;
  CREATE INDEX rental_orders_by_customer ON rental_orders (establishment_id, customer_id);
  `,
  `
  -- The rental booking a sale settles, one of the shop's orders.
  ALTER TABLE sales ADD COLUMN settles_booking_id TEXT REFERENCES rental_orders(id);
  `,
];
