/** The lines of the daily closure panel, in the order the panel shows them, from the next closure's preview. */
import { schemeDisplayName } from '@tarvo/caisse-core';
import { methodKey } from '../journal/journal-rows.ts';
import type { ClosurePreview } from './closure-types.ts';

export type PreviewLine =
  | { id: string; key: string; values?: Record<string, string | number>; cents: number; sub?: boolean }
  /** A payment scheme, named by its own slug. */
  | { id: string; text: string; cents: number; sub: true }
  | { id: 'tickets'; key: string; count: number };

const CARD_METHODS = new Set(['card', 'card_stripe']);

/** Amounts by scheme of one method, the largest first, then by slug. */
export function schemesOf(breakdown: Record<string, number>, method: string): { scheme: string; cents: number }[] {
  return Object.entries(breakdown)
    .filter(([key]) => key.startsWith(`${method}:`))
    .map(([key, cents]) => ({ scheme: key.slice(method.length + 1), cents }))
    .sort((a, b) => b.cents - a.cents || a.scheme.localeCompare(b.scheme));
}

export function previewLines(preview: ClosurePreview, rate: (value: number) => string): PreviewLine[] {
  const exempt = preview.vat_by_rate.filter((row) => row.vat_treatment);
  const ordinary = preview.vat_by_rate.filter((row) => !row.vat_treatment);
  const paid = (method: string) => preview.settlements.filter((row) => row.method === method).reduce((sum, row) => sum + row.amount_cents, 0);
  const card = preview.settlements.filter((row) => CARD_METHODS.has(row.method)).reduce((sum, row) => sum + row.amount_cents, 0);
  const others = [...new Set(preview.settlements.map((row) => row.method))].filter((method) => method !== 'cash' && !CARD_METHODS.has(method));
  const caution = preview.caution_kept;
  return [
    { id: 'gross', key: 'journal.z_gross', cents: preview.gross_sales_ttc_cents },
    { id: 'refunds', key: 'journal.z_refunds', values: { count: preview.refund_count }, cents: -Math.abs(preview.refunds_ttc_cents) },
    { id: 'net', key: 'journal.z_net', cents: preview.net_ttc_cents },
    ...(exempt.length > 0 ? [{ id: 'exempt', key: 'journal.z_exempt', cents: exempt.reduce((sum, row) => sum + row.ht_cents, 0) }] : []),
    { id: 'tickets', key: 'journal.z_tickets', count: preview.ticket_count },
    ...ordinary.map((row) => ({
      id: `vat:${row.vat_scheme ?? ''}:${row.vat_rate}`,
      key: row.vat_scheme === 'margin' ? 'journal.z_vat_margin' : 'journal.z_vat',
      values: { rate: rate(row.vat_rate) },
      cents: row.vat_cents,
    })),
    ...(preview.vat_regularisation ? [{ id: 'vat-regularisation', key: 'journal.z_vat_regularisation', cents: preview.vat_regularisation.vat_cents }] : []),
    ...(preview.eco_part_ttc_cents !== 0 ? [{ id: 'eco', key: 'journal.z_eco_part', cents: preview.eco_part_ttc_cents }] : []),
    ...(caution.total_cents !== 0
      ? [
          { id: 'caution', key: 'journal.z_caution_kept', cents: caution.total_cents },
          ...(caution.indemnite_cents !== 0 ? [{ id: 'caution-indemnite', key: 'journal.z_caution_indemnite', cents: caution.indemnite_cents, sub: true }] : []),
          ...(caution.complement_prix_cents !== 0 ? [{ id: 'caution-complement', key: 'journal.z_caution_complement', cents: caution.complement_prix_cents, sub: true }] : []),
        ]
      : []),
    { id: 'method:cash', key: 'closures.method_cash', cents: paid('cash') },
    { id: 'method:card', key: 'closures.method_card', cents: card },
    ...others.flatMap((method) => [
      { id: `method:${method}`, key: methodKey(method), cents: paid(method) },
      ...schemesOf(preview.scheme_breakdown, method).map((scheme) => ({ id: `scheme:${method}:${scheme.scheme}`, text: schemeDisplayName(method, scheme.scheme) ?? scheme.scheme, cents: scheme.cents, sub: true as const })),
    ]),
  ];
}
