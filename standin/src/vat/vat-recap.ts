// The recap of intra-EU exempt sales a shop declares: per customer VAT number and kind (goods or
// services), the amount before tax over a period, read from the sealed sale entries alone.

import { csvDialect, csvFile, formatExportAmount, writeCsv, type VatTreatment } from '@tarvo/caisse-core';
import { z } from 'zod';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { recordExport } from '../journal/export-events.ts';
import { shopCurrency } from '../sales/record-sale.ts';

const RECAP_TREATMENTS: readonly VatTreatment[] = ['eu_b2b_goods', 'eu_reverse_charge_services'];
const isoTime = z.iso.datetime({ offset: true });
const HEADER = ['Pays', 'Numéro de TVA', 'Nature', 'Montant HT', 'Ventes'];

interface RecapRow {
  country_code: string;
  vat_number: string;
  kind: 'goods' | 'services';
  amount_ht_cents: number;
  sales: number;
}

export const vatRecapRoutes = [
  route({
    method: 'GET',
    path: '/vat-exports/recap',
    access: 'session',
    permission: 'can_view_journal',
    handle(context) {
      const { services, session, query } = context;
      const format = query.get('format') ?? 'json';
      if (format !== 'json' && format !== 'csv') throw new ApiError(400, 'INVALID_VAT_RECAP_FORMAT');
      const from = isoTime.safeParse(query.get('from'));
      const to = isoTime.safeParse(query.get('to'));
      if (!from.success || !to.success || Date.parse(to.data) < Date.parse(from.data)) throw new ApiError(400, 'INVALID_PERIOD');
      const shop = session!.establishmentId;
      const entries = services.db
        .prepare("SELECT payload FROM journal_entries WHERE establishment_id = ? AND entry_type IN ('sale', 'refund') AND occurred_at >= ? AND occurred_at <= ? ORDER BY occurred_at, id")
        .all(shop, new Date(from.data).toISOString(), new Date(to.data).toISOString()) as { payload: string }[];
      const rows = new Map<string, RecapRow>();
      for (const { payload } of entries) {
        const sealed = JSON.parse(payload) as { vat_treatment?: VatTreatment; customer_vat_number?: string | null; total_ht_cents: number };
        if (!sealed.vat_treatment || !RECAP_TREATMENTS.includes(sealed.vat_treatment) || !sealed.customer_vat_number) continue;
        const kind = sealed.vat_treatment === 'eu_b2b_goods' ? 'goods' : 'services';
        const key = `${sealed.customer_vat_number}|${kind}`;
        const row = rows.get(key) ?? { country_code: sealed.customer_vat_number.slice(0, 2), vat_number: sealed.customer_vat_number, kind, amount_ht_cents: 0, sales: 0 };
        // A refund of such a sale, signed as money going out, takes its amount off; only sales are counted.
        row.amount_ht_cents += sealed.total_ht_cents;
        if (sealed.total_ht_cents >= 0) row.sales += 1;
        rows.set(key, row);
      }
      const recap = [...rows.values()].sort((a, b) => a.vat_number.localeCompare(b.vat_number) || a.kind.localeCompare(b.kind));
      if (format === 'json') return { body: { from: from.data, to: to.data, rows: recap } };
      const { locale } = services.db.prepare('SELECT locale FROM establishments WHERE id = ?').get(shop) as { locale: string };
      const dialect = csvDialect(locale);
      const currency = shopCurrency(services.db, shop);
      const lines = recap.map((row) => [
        row.country_code, row.vat_number, row.kind === 'goods' ? 'Biens' : 'Services', formatExportAmount(row.amount_ht_cents, currency, dialect.decimalMark), String(row.sales),
      ]);
      const file = csvFile(writeCsv([HEADER, ...lines], dialect, { trailingEol: true }));
      // The file handed out is what the shop declares: the technical log keeps its trace.
      recordExport(context, 'vat_recap_csv', recap.length);
      return csvAttachment(file, 'etat-recapitulatif.csv');
    },
  }),
];
