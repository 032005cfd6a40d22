// A period's totals, summed from the sealed sale entries it covers: by rate, treatment and scheme,
// by method and card scheme, with refunds apart. Nothing here reads what a till sent.

import type { ClosureFiscalBlock, VatTreatment } from '@tarvo/caisse-core';

/** What a sale entry seals that a closing counts. */
export interface SealedSaleFigures {
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  by_rate: { vat_rate: number; vat_scheme?: 'margin'; ht_cents: number; vat_cents: number; ttc_cents: number }[];
  payments?: { method: string; amount_cents: number; payment_scheme?: string }[];
  payments_by_method: { method: string; amount_cents: number }[];
  lines?: { eco_part_ttc_cents?: number }[];
  vat_treatment?: VatTreatment;
}

type RateRow = ClosureFiscalBlock['vat_by_rate'][number];

// Sales go to the goods-sales account, rate by rate.
const SALES_ACCOUNT = '707';

const rateKey = (row: Pick<RateRow, 'vat_rate' | 'vat_scheme' | 'vat_treatment'>) => `${row.vat_rate}|${row.vat_scheme ?? ''}|${row.vat_treatment ?? ''}`;

function addTo<K>(map: Map<K, number>, key: K, amount: number): void {
  map.set(key, (map.get(key) ?? 0) + amount);
}

/** One sealed sale as a block of its own: a ticket or a refund, its rates, methods and card schemes. */
function saleBlockOf(sale: SealedSaleFigures): ClosureFiscalBlock {
  const refund = sale.total_ttc_cents < 0;
  const treatment = sale.vat_treatment && sale.vat_treatment !== 'standard' ? { vat_treatment: sale.vat_treatment } : {};
  const vatByRate = sale.by_rate.map((bucket) => ({
    vat_rate: bucket.vat_rate,
    ...(bucket.vat_scheme === 'margin' ? { vat_scheme: 'margin' as const } : {}),
    ...treatment,
    ht_cents: bucket.ht_cents,
    vat_cents: bucket.vat_cents,
    ttc_cents: bucket.ttc_cents,
  }));
  const schemes = new Map<string, number>();
  for (const paid of sale.payments ?? []) if (paid.payment_scheme) addTo(schemes, `${paid.method}:${paid.payment_scheme}`, paid.amount_cents);
  return {
    net_ttc_cents: sale.total_ttc_cents,
    gross_sales_ttc_cents: refund ? 0 : sale.total_ttc_cents,
    refunds_ttc_cents: refund ? -sale.total_ttc_cents : 0,
    ticket_count: refund ? 0 : 1,
    refund_count: refund ? 1 : 0,
    unclassified_ttc_cents: 0,
    eco_part_ttc_cents: (sale.lines ?? []).reduce((sum, line) => sum + (line.eco_part_ttc_cents ?? 0), 0),
    stored_value_issued_cents: 0,
    vat_by_rate: vatByRate,
    accounts: [],
    settlements: sale.payments_by_method,
    scheme_breakdown: Object.fromEntries(schemes),
  };
}

/** A sealed correction of payments: money moved from one method to another, the sales' totals unchanged. */
export interface SealedSettlementChange {
  settlements: { method: string; amount_cents: number }[];
  scheme_breakdown: Record<string, number>;
}

const settlementChangeBlockOf = (change: SealedSettlementChange): ClosureFiscalBlock => ({
  ...sumOfBlocks([]),
  settlements: change.settlements,
  scheme_breakdown: change.scheme_breakdown,
});

/** The fiscal block of a set of sealed sales, with the payment corrections sealed beside them. */
export const closureFiguresOf = (sales: readonly SealedSaleFigures[], changes: readonly SealedSettlementChange[] = []): ClosureFiscalBlock =>
  sumOfBlocks([...sales.map(saleBlockOf), ...changes.map(settlementChangeBlockOf)]);

/** The block of a recapitulation: the sum of the blocks of the closures it covers. */
export function sumOfBlocks(blocks: readonly ClosureFiscalBlock[]): ClosureFiscalBlock {
  const rates = new Map<string, RateRow>();
  const methods = new Map<string, number>();
  const schemes = new Map<string, number>();
  const sum = (pick: (block: ClosureFiscalBlock) => number) => blocks.reduce((total, block) => total + pick(block), 0);
  for (const block of blocks) {
    for (const row of block.vat_by_rate) {
      const total = rates.get(rateKey(row)) ?? { ...row, ht_cents: 0, vat_cents: 0, ttc_cents: 0 };
      total.ht_cents += row.ht_cents;
      total.vat_cents += row.vat_cents;
      total.ttc_cents += row.ttc_cents;
      rates.set(rateKey(row), total);
    }
    for (const paid of block.settlements) addTo(methods, paid.method, paid.amount_cents);
    for (const [key, amount] of Object.entries(block.scheme_breakdown ?? {})) addTo(schemes, key, amount);
  }
  const vatByRate = [...rates.values()].sort((a, b) => b.vat_rate - a.vat_rate || rateKey(a).localeCompare(rateKey(b)));
  return {
    net_ttc_cents: sum((block) => block.net_ttc_cents),
    gross_sales_ttc_cents: sum((block) => block.gross_sales_ttc_cents),
    refunds_ttc_cents: sum((block) => block.refunds_ttc_cents),
    ticket_count: sum((block) => block.ticket_count),
    refund_count: sum((block) => block.refund_count),
    unclassified_ttc_cents: sum((block) => block.unclassified_ttc_cents),
    eco_part_ttc_cents: sum((block) => block.eco_part_ttc_cents),
    stored_value_issued_cents: sum((block) => block.stored_value_issued_cents ?? 0),
    vat_by_rate: vatByRate,
    accounts: vatByRate.map((row) => ({ account: SALES_ACCOUNT, ...row })),
    settlements: [...methods].sort(([a], [b]) => a.localeCompare(b)).map(([method, amount_cents]) => ({ method, amount_cents })),
    scheme_breakdown: Object.fromEntries([...schemes].sort(([a], [b]) => a.localeCompare(b))),
  };
}
