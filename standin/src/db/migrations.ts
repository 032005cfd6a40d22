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
];
