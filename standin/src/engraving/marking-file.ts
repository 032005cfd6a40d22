// The CSV files of markings the shop deposits with its operator: one line per row, the owner's
// identity and address spelled out, written with the core's CSV writer.

import { csvDialect, csvFile, writeCsv } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { StoredDocument } from '../documents/store.ts';
import type { OwnedMarkingRow } from './marking-rows.ts';

export const MARKING_FILE_HEADER = [
  'Numéro de marquage', 'Opération', 'Origine', 'Date', 'Numéro de série', 'Article', 'Variante', 'Ticket',
  'Motif du retour', 'Propriétaire', 'Nom', 'Prénom', 'Société', 'Adresse', 'Code postal', 'Ville', 'Pays', 'Données manquantes',
];

function lineOf(row: OwnedMarkingRow): string[] {
  const owner = row.owner;
  const address = owner?.billing_address;
  return [
    row.fnuci, row.event, row.marking_origin ?? '', row.assigned_at ?? row.released_at ?? '', row.serial_number ?? '', row.product_name, row.variant_label ?? '',
    row.receipt_number ?? '', row.release_reason ?? '', row.owner_name ?? '', owner?.last_name ?? '', owner?.first_name ?? '', owner?.company_name ?? '',
    [address?.address_line1, address?.address_line2].filter(Boolean).join(', '), address?.postal_code ?? '', address?.city ?? '', address?.country ?? '',
    (row.gaps ?? []).join(' '),
  ];
}

export function markingFile(db: Db, shop: string, rows: readonly OwnedMarkingRow[], fileName: string): StoredDocument {
  const { locale } = db.prepare('SELECT locale FROM establishments WHERE id = ?').get(shop) as { locale: string | null };
  const dialect = csvDialect(locale);
  const file = csvFile(writeCsv([MARKING_FILE_HEADER, ...rows.map(lineOf)], dialect, { trailingEol: true }));
  return { bytes: Buffer.from(file.text, 'utf8'), contentType: file.contentType, fileName };
}
