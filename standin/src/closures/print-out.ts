// A closure report laid out for the receipt printer, and the same lines on A4 for the PDF.

import { centre, formatAmount, pair, paymentMethodLabel, type CurrencyCode, type PrintRow } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { a4Pages, type A4Line } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import type { ClosureReport } from './report.ts';

const padded = (number: number) => String(number).padStart(6, '0');

const TITLES = { daily: 'TICKET Z', monthly: 'RÉCAPITULATIF MENSUEL', yearly: 'RÉCAPITULATIF ANNUEL' } as const;
const FILE_STEMS = { daily: 'ticket-z', monthly: 'cloture-mensuelle', yearly: 'cloture-annuelle' } as const;

function titleOf(report: ClosureReport, number: number | null): string {
  return number === null ? 'RAPPORT X' : `${TITLES[report.period_type]} n°${padded(number)}`;
}

/** The file a report's PDF is offered as. */
export const pdfFileNameOf = (report: ClosureReport, number: number | null) => (number === null ? 'rapport-x.pdf' : `${FILE_STEMS[report.period_type]}-${padded(number)}.pdf`);

interface ReportLine {
  text: string;
  bold?: boolean;
}

/** The report's lines at a width: title, figures, VAT, settlements, then the seal. */
function linesOf(db: Db, shop: string, report: ClosureReport, number: number | null, width: number): ReportLine[] {
  const { currency, locale } = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(shop) as { currency: CurrencyCode; locale: string };
  const money = (cents: number) => formatAmount(cents, currency, locale);
  const row = (label: string, cents: number) => ({ text: pair(label, money(cents), width) });
  const { figures } = report;
  const lines: ReportLine[] = [
    { text: centre(titleOf(report, number), width), bold: true },
    { text: centre(report.sealed ? `Journée du ${report.business_date}` : `Journée en cours · ${report.business_date}`, width) },
    { text: '' },
    row('Ventes brutes', figures.gross_sales_ttc_cents),
    row(`Remboursements (${figures.refund_count})`, -figures.refunds_ttc_cents),
    { ...row('Ventes nettes TTC', figures.net_ttc_cents), bold: true },
    row('Total HT', figures.ht_cents),
    row('Total TVA', figures.vat_cents),
    { text: pair('Tickets', String(figures.ticket_count), width) },
  ];
  if (figures.eco_part_ttc_cents !== 0) lines.push(row('Éco-participation', figures.eco_part_ttc_cents));
  if (report.vat_regularisation) lines.push(row('Régularisation de TVA', report.vat_regularisation.vat_cents));
  lines.push({ text: '' }, { text: 'TVA', bold: true });
  for (const rate of figures.vat_by_rate) {
    const label = rate.vat_treatment ? `Exonéré (${rate.vat_treatment})` : rate.vat_scheme === 'margin' ? `TVA sur marge ${rate.vat_rate} %` : `TVA ${rate.vat_rate} %`;
    lines.push(row(label, rate.vat_cents), { text: pair('  Base HT', money(rate.ht_cents), width) });
  }
  lines.push({ text: '' }, { text: 'Règlements', bold: true });
  for (const settlement of report.settlements) {
    lines.push(row(paymentMethodLabel(settlement.method, 'fr'), settlement.amount_cents));
    for (const scheme of settlement.schemes) lines.push(row(`  ${scheme.payment_scheme}`, scheme.amount_cents));
  }
  if (report.seal) {
    lines.push(
      { text: '' },
      row('Grand total précédent', report.seal.perpetual_previous_ttc_cents),
      { ...row('Grand total perpétuel', report.seal.perpetual_total_ttc_cents), bold: true },
      { text: pair('Écritures', String(report.seal.entries_covered), width) },
      { text: `Empreinte ${report.seal.entry_hash.slice(0, Math.max(8, width - 10))}` },
    );
  } else {
    lines.push({ text: '' }, { text: centre('Chiffres provisoires', width) });
  }
  return lines;
}

/** The rows the receipt printer prints, at its column count. */
export function printRowsOf(db: Db, shop: string, report: ClosureReport, number: number | null, columns: number): PrintRow[] {
  return linesOf(db, shop, report, number, columns).map((line) =>
    line.text === '' ? { kind: 'blank' as const } : { kind: 'text' as const, text: line.text, emphasis: line.bold ? 'bold' : 'normal' },
  );
}

// The A4 page sets the same lines in a proportional face: a narrow width keeps amounts near their labels.
const A4_WIDTH = 56;

export function reportPdfOf(db: Db, shop: string, report: ClosureReport, number: number | null): Buffer {
  const lines: A4Line[] = linesOf(db, shop, report, number, A4_WIDTH);
  return writePdf(a4Pages(lines), titleOf(report, number));
}
