// What a signed archive holds: the period's journal entries as they were sealed, with their
// hashes, the period's closures as their own sealed entries, and a manifest giving the SHA-256
// digest of each file. Every entry is checked against its seal first: an altered one fails the
// archive rather than being handed to an inspector as if it were sealed.

import { createHash } from 'node:crypto';
import type { Db } from '../db/database.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { closingDayOf } from '../closures/calendar.ts';
import { readSchedule } from '../closures/schedule.ts';
import { checkSeal, CLOSURES_CHAIN, type ClosurePayload } from '../closures/sealed-closures.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { zipFiles, type ZipEntry } from './zip.ts';

export interface ArchivePeriod {
  firstDay: string;
  lastDay: string;
}

export const ARCHIVE_FILES = { entries: 'journal/entries.json', closures: 'closures/closures.json', manifest: 'manifest.json' } as const;

/** An entry as the archive writes it: every sealed field, the payload as the value it seals. */
const archivedEntry = (entry: SealedEntry) => ({ ...entry, payload: JSON.parse(entry.payload) as unknown });

const json = (value: unknown) => Buffer.from(`${JSON.stringify(value, null, 2)}\n`, 'utf8');
const sha256 = (data: Buffer) => createHash('sha256').update(data).digest('hex');

/** The shop's sealed entries of the tills whose business day falls in the period, in chain order. */
function periodEntriesOf(db: Db, establishmentId: string, period: ArchivePeriod): SealedEntry[] {
  const { closing_hour: closingHour } = readSchedule(db, establishmentId);
  const zone = shopTimeZone(db, establishmentId);
  const entries = db
    .prepare('SELECT * FROM journal_entries WHERE establishment_id = ? AND terminal_id <> ? ORDER BY occurred_at, terminal_id, sequence_number')
    .all(establishmentId, CLOSURES_CHAIN) as SealedEntry[];
  return entries.filter((entry) => {
    const day = closingDayOf(new Date(entry.occurred_at), closingHour, zone);
    return day >= period.firstDay && day <= period.lastDay;
  });
}

/** The shop's closure entries, of every scope, dated in the period. */
function periodClosuresOf(db: Db, establishmentId: string, period: ArchivePeriod): SealedEntry[] {
  const entries = db.prepare('SELECT * FROM journal_entries WHERE establishment_id = ? AND terminal_id = ? ORDER BY sequence_number').all(establishmentId, CLOSURES_CHAIN) as SealedEntry[];
  return entries.filter((entry) => {
    const { business_date: day } = JSON.parse(entry.payload) as ClosurePayload;
    return day >= period.firstDay && day <= period.lastDay;
  });
}

export interface ArchiveFile {
  zip: Buffer;
  entryCount: number;
}

/** The archive of a period; throws `JOURNAL_ENTRY_ALTERED` when an entry no longer matches its seal. */
export function buildArchive(db: Db, establishmentId: string, period: ArchivePeriod, at: Date): ArchiveFile {
  const entries = periodEntriesOf(db, establishmentId, period);
  const closures = periodClosuresOf(db, establishmentId, period);
  for (const entry of [...entries, ...closures]) checkSeal(entry);
  const files: ZipEntry[] = [
    { name: ARCHIVE_FILES.entries, data: json(entries.map(archivedEntry)) },
    { name: ARCHIVE_FILES.closures, data: json(closures.map(archivedEntry)) },
  ];
  const manifest = {
    establishment_id: establishmentId,
    first_day: period.firstDay,
    last_day: period.lastDay,
    generated_at: at.toISOString(),
    entry_count: entries.length,
    closure_count: closures.length,
    algorithm: 'sha256',
    files: files.map((file) => ({ name: file.name, size: file.data.length, sha256: sha256(file.data) })),
  };
  return { zip: zipFiles([...files, { name: ARCHIVE_FILES.manifest, data: json(manifest) }], at), entryCount: entries.length };
}
