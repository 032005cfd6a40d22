// What the next closure of a scope would seal, and sealing it: a daily closure over the sealed
// entries no closure covers yet, a monthly one over the daily closures, a yearly one over the
// monthly ones. Every figure is summed from sealed entries whose seals still match.

import { createHash } from 'node:crypto';
import type { ClosureFiscalBlock } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendEntry, type SealedEntry } from '../journal/chain.ts';
import { appendTechnicalEvent } from '../journal/technical-events.ts';
import { archiveSealedClosure } from '../archive/exports.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { closingDayOf } from './calendar.ts';
import { closureFiguresOf, sumOfBlocks, type SealedSaleFigures } from './figures.ts';
import { readSchedule } from './schedule.ts';
import { settlementChangesOf } from '../sales/payment-corrections.ts';
import { CLOSURES_CHAIN, checkSeal, lastClosureOf, uncoveredClosuresOf, type ClosureKind, type ClosurePayload, type SealedClosure } from './sealed-closures.ts';

const INNER_KIND: Record<Exclude<ClosureKind, 'daily'>, ClosureKind> = { monthly: 'daily', yearly: 'monthly' };

/** What a closure would cover: the entries (daily) or the closures (monthly, yearly), and their totals. */
/** VAT owed on exempt sales whose exemption fell, booked in the period, and what those sales collected. */
export interface VatRegularisation {
  vat_cents: number;
  exempt_ttc_cents: number;
}

/** The regularisations among the entries (or summed over closures); null when there is none. */
function vatRegularisationOf(entries: readonly SealedEntry[], inner: readonly SealedClosure[]): VatRegularisation | null {
  const parts: VatRegularisation[] = inner.flatMap((closure) => (closure.payload.vat_regularisation ? [closure.payload.vat_regularisation] : []));
  for (const entry of entries) {
    if (entry.entry_type !== 'correction') continue;
    const payload = JSON.parse(entry.payload) as { correction_kind?: string; vat_due_cents?: number; by_rate?: { collected_cents: number }[] };
    if (payload.correction_kind !== 'vat_regularisation') continue;
    parts.push({ vat_cents: payload.vat_due_cents ?? 0, exempt_ttc_cents: (payload.by_rate ?? []).reduce((sum, rate) => sum + rate.collected_cents, 0) });
  }
  if (parts.length === 0) return null;
  return { vat_cents: parts.reduce((sum, part) => sum + part.vat_cents, 0), exempt_ttc_cents: parts.reduce((sum, part) => sum + part.exempt_ttc_cents, 0) };
}

export interface ClosureDraft {
  kind: ClosureKind;
  closureNumber: number;
  businessDate: string | null;
  periodStart: string | null;
  periodEnd: string;
  entries: SealedEntry[];
  inner: SealedClosure[];
  entriesCovered: number;
  fiscal: ClosureFiscalBlock;
  vatRegularisation: VatRegularisation | null;
  perpetualPrevious: number;
}

/** The sealed entries no closure covers yet, up to `until`, each checked against its seal. */
function unclosedEntriesOf(db: Db, establishmentId: string, until: Date): SealedEntry[] {
  const entries = db
    .prepare(
      `SELECT e.* FROM journal_entries e LEFT JOIN fiscal_closure_entries c ON c.journal_entry_id = e.id
        WHERE e.establishment_id = ? AND e.terminal_id <> ? AND c.journal_entry_id IS NULL AND e.occurred_at <= ?
        ORDER BY e.occurred_at, e.terminal_id, e.sequence_number`,
    )
    .all(establishmentId, CLOSURES_CHAIN, until.toISOString()) as SealedEntry[];
  for (const entry of entries) checkSeal(entry);
  return entries;
}

/** Entries whose payload seals a sale's figures: sales, and refunds, whose figures are signed as money going out. */
export const FIGURE_ENTRY_TYPES: ReadonlySet<string> = new Set(['sale', 'refund']);

/** The payloads of the sale and refund entries among `entries`, in their order. */
export const salePayloadsOf = <T extends SealedSaleFigures = SealedSaleFigures>(entries: readonly SealedEntry[]): T[] =>
  entries.filter((entry) => FIGURE_ENTRY_TYPES.has(entry.entry_type)).map((entry) => JSON.parse(entry.payload) as T);

/** The hash over the covered entries' seals, in their order. */
export function coveredDigestOf(hashes: readonly string[]): string {
  return createHash('sha256').update(hashes.join('\n')).digest('hex');
}

/**
 * The next closure of a scope. A daily one covers the entries up to `until` (now, or the closing
 * hour of the day an automatic closure seals) and is dated by the day `until` counts for; a
 * recapitulation covers the closures `inner` picks among the uncovered ones (all of them by default).
 */
export function draftClosure(
  db: Db,
  establishmentId: string,
  kind: ClosureKind,
  until: Date,
  options: { businessDate?: string; inner?: (closure: SealedClosure) => boolean } = {},
): ClosureDraft {
  const last = lastClosureOf(db, establishmentId, kind);
  const base = { kind, closureNumber: (last?.payload.closure_number ?? 0) + 1, perpetualPrevious: last?.payload.perpetual_total_ttc_cents ?? 0 };
  if (kind === 'daily') {
    const entries = unclosedEntriesOf(db, establishmentId, until);
    const { closing_hour: closingHour } = readSchedule(db, establishmentId);
    return {
      ...base,
      businessDate: options.businessDate ?? closingDayOf(until, closingHour, shopTimeZone(db, establishmentId)),
      periodStart: last?.payload.period_end ?? entries[0]?.occurred_at ?? null,
      periodEnd: until.toISOString(),
      entries,
      inner: [],
      entriesCovered: entries.length,
      fiscal: closureFiguresOf(salePayloadsOf(entries), settlementChangesOf(entries)),
      vatRegularisation: vatRegularisationOf(entries, []),
    };
  }
  const inner = uncoveredClosuresOf(db, establishmentId, INNER_KIND[kind]).filter(options.inner ?? (() => true));
  return {
    ...base,
    businessDate: options.businessDate ?? inner.at(-1)?.payload.business_date ?? null,
    periodStart: inner[0]?.payload.period_start ?? null,
    periodEnd: inner.at(-1)?.payload.period_end ?? until.toISOString(),
    entries: [],
    inner,
    entriesCovered: inner.reduce((sum, closure) => sum + closure.payload.entries_covered, 0),
    fiscal: sumOfBlocks(inner.map((closure) => closure.payload.fiscal)),
    vatRegularisation: vatRegularisationOf([], inner),
  };
}

/** Whether the business day an instant counts for already has its daily closure. */
export function daySealedAt(db: Db, establishmentId: string, at: Date): boolean {
  const day = closingDayOf(at, readSchedule(db, establishmentId).closing_hour, shopTimeZone(db, establishmentId));
  return db.prepare("SELECT 1 FROM fiscal_closures WHERE establishment_id = ? AND period_type = 'daily' AND business_date = ?").get(establishmentId, day) !== undefined;
}

const openSessionsOf = (db: Db, establishmentId: string) =>
  (db.prepare("SELECT count(*) AS n FROM cash_sessions WHERE establishment_id = ? AND status = 'open'").get(establishmentId) as { n: number }).n;

/**
 * The preview the till shows before closing. Once the day has its closure, what was recorded since
 * waits for the next day's, so the daily preview has nothing to seal today.
 */
export function previewOf(db: Db, establishmentId: string, draft: ClosureDraft, at: Date) {
  const { fiscal } = draft;
  const waits = draft.kind === 'daily' && daySealedAt(db, establishmentId, at);
  return {
    closure_number: draft.closureNumber,
    entries_covered: waits ? 0 : draft.entriesCovered,
    ticket_count: fiscal.ticket_count,
    refund_count: fiscal.refund_count,
    open_session_count: draft.kind === 'daily' ? openSessionsOf(db, establishmentId) : 0,
    gross_sales_ttc_cents: fiscal.gross_sales_ttc_cents,
    refunds_ttc_cents: fiscal.refunds_ttc_cents,
    net_ttc_cents: fiscal.net_ttc_cents,
    eco_part_ttc_cents: fiscal.eco_part_ttc_cents,
    perpetual_total_ttc_cents: draft.perpetualPrevious + fiscal.net_ttc_cents,
    vat_by_rate: fiscal.vat_by_rate,
    vat_regularisation: draft.vatRegularisation,
    caution_kept: { total_cents: 0, indemnite_cents: 0, complement_prix_cents: 0 },
    settlements: fiscal.settlements,
    scheme_breakdown: fiscal.scheme_breakdown ?? {},
  };
}

/**
 * Seals a draft: its entry on the closures chain, its row, and the marks that keep what it covers
 * from being closed twice, the technical event that tells of it, and the archive of a month or year. Call it inside a transaction.
 */
export function sealClosure(db: Db, establishmentId: string, draft: ClosureDraft, closer: { userId: string | null; at: Date }): SealedClosure {
  if (draft.entriesCovered === 0 || draft.businessDate === null) throw new ApiError(409, 'NOTHING_TO_CLOSE');
  if (draft.kind === 'daily') {
    const taken = db.prepare("SELECT 1 FROM fiscal_closures WHERE establishment_id = ? AND period_type = 'daily' AND business_date = ?").get(establishmentId, draft.businessDate);
    if (taken) throw new ApiError(409, 'DAY_ALREADY_CLOSED', draft.businessDate);
  }
  const covered = draft.kind === 'daily' ? draft.entries.map((entry) => entry.entry_hash) : draft.inner.map((closure) => closure.entry.entry_hash);
  const payload: ClosurePayload = {
    period_type: draft.kind,
    closure_number: draft.closureNumber,
    business_date: draft.businessDate,
    period_start: draft.periodStart,
    period_end: draft.periodEnd,
    automatic: closer.userId === null,
    entries_covered: draft.entriesCovered,
    covered_digest: coveredDigestOf(covered),
    inner_closure_numbers: draft.inner.map((closure) => closure.payload.closure_number),
    perpetual_previous_ttc_cents: draft.perpetualPrevious,
    perpetual_total_ttc_cents: draft.perpetualPrevious + draft.fiscal.net_ttc_cents,
    fiscal: draft.fiscal,
    vat_regularisation: draft.vatRegularisation,
  };
  const entry = appendEntry(db, {
    establishmentId,
    terminalId: CLOSURES_CHAIN,
    entryType: 'fiscal_closure',
    occurredAt: closer.at.toISOString(),
    amountTotalCents: draft.fiscal.net_ttc_cents,
    operatorUserId: closer.userId,
    payload: payload as unknown as Record<string, unknown>,
  });
  const id = orderedId();
  db.prepare(
    `INSERT INTO fiscal_closures (id, establishment_id, period_type, closure_number, business_date, period_start, period_end, closed_by, closed_at, journal_entry_id)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(id, establishmentId, draft.kind, draft.closureNumber, draft.businessDate, draft.periodStart, draft.periodEnd, closer.userId, entry.occurred_at, entry.id);
  const mark = db.prepare('INSERT INTO fiscal_closure_entries (journal_entry_id, closure_id) VALUES (?, ?)');
  for (const covered of draft.entries) mark.run(covered.id, id);
  const include = db.prepare('UPDATE fiscal_closures SET included_in = ? WHERE id = ?');
  for (const inner of draft.inner) include.run(id, inner.id);
  appendTechnicalEvent(db, {
    establishmentId,
    occurredAt: entry.occurred_at,
    eventCode: 'closure_sealed',
    actorUserId: closer.userId,
    payload: { period_type: draft.kind, closure_number: draft.closureNumber, automatic: payload.automatic },
  });
  const sealed: SealedClosure = { id, closedBy: closer.userId, closedAt: entry.occurred_at, includedIn: null, entry, payload };
  archiveSealedClosure(db, establishmentId, sealed);
  return sealed;
}
