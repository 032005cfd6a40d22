import { createHash } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { canonicalJson } from '@tarvo/caisse-core';

/** The previous hash of a terminal's first entry. */
export const GENESIS_HASH = '0'.repeat(64);

export type JournalEntryType = 'sale' | 'session_open' | 'session_close' | 'cash_variance_justification' | 'correction' | 'refund' | 'cash_movement' | 'cheque_deposit' | 'fiscal_closure';

/** What a writer records; the chain adds the id, the position and the seal. */
export interface JournalWrite {
  establishmentId: string;
  terminalId: string;
  entryType: JournalEntryType;
  occurredAt: string;
  amountTotalCents: number;
  operatorUserId: string | null;
  saleId?: string | null;
  cashSessionId?: string | null;
  payload: Record<string, unknown>;
}

/** One sealed entry as stored. */
export interface SealedEntry {
  id: string;
  establishment_id: string;
  terminal_id: string;
  sequence_number: number;
  entry_type: string;
  occurred_at: string;
  amount_total_cents: number;
  operator_user_id: string | null;
  sale_id: string | null;
  cash_session_id: string | null;
  payload: string;
  previous_hash: string;
  entry_hash: string;
}

/**
 * The fields the seal covers, in canonical form: everything but the seal itself and the link, the
 * payload as its value's canonical text. This is the canonical form of the entry with its payload
 * parsed, written out from the payload's canonical text, so that the writer, who has that text
 * already, need not parse it and write it out again.
 */
function sealedContent(entry: Omit<SealedEntry, 'entry_hash'>, canonicalPayload: string): string {
  const { previous_hash: _previous, payload: _payload, ...fields } = entry;
  const keys = [...Object.keys(fields), 'payload'].sort();
  const field = (key: string) => (key === 'payload' ? canonicalPayload : canonicalJson(fields[key as keyof typeof fields]));
  return `{${keys.map((key) => `${JSON.stringify(key)}:${field(key)}`).join(',')}}`;
}

const sealOf = (entry: Omit<SealedEntry, 'entry_hash'>, canonicalPayload: string) =>
  createHash('sha256').update(entry.previous_hash).update('\n').update(sealedContent(entry, canonicalPayload)).digest('hex');

/** The seal of a stored entry, its payload read back whatever its spacing and key order. */
export function entryHash(entry: Omit<SealedEntry, 'entry_hash'>): string {
  return sealOf(entry, canonicalJson(JSON.parse(entry.payload) as unknown));
}

/**
 * Seals one entry at the end of its terminal's chain. Call it inside the transaction of the write
 * it records: the record and its entry then commit together or not at all, and the transaction's
 * write lock keeps two writers from taking the same sequence number.
 */
export function appendEntry(db: Db, write: JournalWrite): SealedEntry {
  if (!db.inTransaction) throw new Error('A journal entry is sealed inside the transaction of the write it records');
  const last = db
    .prepare(
      'SELECT sequence_number, entry_hash FROM journal_entries WHERE establishment_id = ? AND terminal_id = ? ORDER BY sequence_number DESC LIMIT 1',
    )
    .get(write.establishmentId, write.terminalId) as { sequence_number: number; entry_hash: string } | undefined;
  const unsealed: Omit<SealedEntry, 'entry_hash'> = {
    id: orderedId(),
    establishment_id: write.establishmentId,
    terminal_id: write.terminalId,
    sequence_number: (last?.sequence_number ?? 0) + 1,
    entry_type: write.entryType,
    occurred_at: write.occurredAt,
    amount_total_cents: write.amountTotalCents,
    operator_user_id: write.operatorUserId,
    sale_id: write.saleId ?? null,
    cash_session_id: write.cashSessionId ?? null,
    payload: canonicalJson(write.payload),
    previous_hash: last?.entry_hash ?? GENESIS_HASH,
  };
  // The payload is stored in its canonical text, which is what the seal covers.
  const entry: SealedEntry = { ...unsealed, entry_hash: sealOf(unsealed, unsealed.payload) };
  db.prepare(
    `INSERT INTO journal_entries (id, establishment_id, terminal_id, sequence_number, entry_type, occurred_at, amount_total_cents,
       operator_user_id, sale_id, cash_session_id, payload, previous_hash, entry_hash)
     VALUES (@id, @establishment_id, @terminal_id, @sequence_number, @entry_type, @occurred_at, @amount_total_cents,
       @operator_user_id, @sale_id, @cash_session_id, @payload, @previous_hash, @entry_hash)`,
  ).run(entry);
  return entry;
}

/** A terminal's chain in a shop (a training twin keeps chains of its own), in order. */
export function readChain(db: Db, establishmentId: string, terminalId: string): SealedEntry[] {
  return db
    .prepare('SELECT * FROM journal_entries WHERE establishment_id = ? AND terminal_id = ? ORDER BY sequence_number')
    .all(establishmentId, terminalId) as SealedEntry[];
}

export type ChainVerdict =
  | { valid: true; entries: number; lastHash: string }
  | { valid: false; sequenceNumber: number; fault: 'gap' | 'broken_link' | 'altered' };

/** Walks a chain from its first entry: positions follow on, each links to the one before and still matches its seal. */
export function verifyChain(entries: readonly SealedEntry[]): ChainVerdict {
  let previousHash = GENESIS_HASH;
  let expected = 1;
  for (const entry of entries) {
    if (entry.sequence_number !== expected) return { valid: false, sequenceNumber: expected, fault: 'gap' };
    if (entry.previous_hash !== previousHash) return { valid: false, sequenceNumber: entry.sequence_number, fault: 'broken_link' };
    const { entry_hash: sealed, ...content } = entry;
    if (entryHash(content) !== sealed) return { valid: false, sequenceNumber: entry.sequence_number, fault: 'altered' };
    previousHash = sealed;
    expected += 1;
  }
  return { valid: true, entries: entries.length, lastHash: previousHash };
}
