import { CURRENCIES, csvAmount, csvNumber, type CsvDialect, type CurrencyCode } from '@tarvo/caisse-core';
import { averageBasket, share } from '../stats-figures.ts';
import type { BreakdownAxis, BreakdownRow, StatsBreakdown, StatsOperators, StatsRegisters, StatsSummary } from '../stats.service.ts';
import { breakdownRowLabel, paymentMethodLabel, paymentSchemeLabel } from '../stats-labels.ts';

/** The reports of the export menu, by group, in the menu's order. */
export const STATS_REPORT_GROUPS = [
  { group: 'sales', reports: ['category', 'brand', 'product'] },
  { group: 'payments', reports: ['payments', 'vat'] },
  { group: 'activity', reports: ['daily', 'operators', 'registers'] },
] as const;
export type StatsReport = (typeof STATS_REPORT_GROUPS)[number]['reports'][number];

/** Who took what, person by person or register by register, is for owners only. */
export const OWNER_ONLY_REPORTS: ReadonlySet<StatsReport> = new Set(['operators', 'registers']);
export const isBreakdownReport = (report: StatsReport): report is BreakdownAxis => report === 'category' || report === 'brand' || report === 'product';

type Translate = (key: string, options?: Record<string, unknown>) => string;
export interface ReportContext {
  t: Translate;
  dialect: CsvDialect;
  currency: CurrencyCode;
}
type Rows = string[][];

const column = (context: ReportContext, key: string) => context.t(`stats_export.col_${key}`, { currency: CURRENCIES[context.currency].symbol });

/** Margin ÷ sales with a purchase price, in percent; none when the margin is unknown or that base is not positive. */
export function marginRate(row: Pick<BreakdownRow, 'margin_ht_cents' | 'covered_ht_cents'>): number | null {
  if (row.margin_ht_cents === null || row.covered_ht_cents === null || row.covered_ht_cents <= 0) return null;
  return (row.margin_ht_cents / row.covered_ht_cents) * 100;
}

export function breakdownReport(breakdown: StatsBreakdown, showMargins: boolean, context: ReportContext): Rows {
  const amount = (cents: number | null) => (cents === null ? '' : csvAmount(cents, context.currency, context.dialect));
  const header = [breakdown.by, 'quantity', 'sales_ttc', 'sales_ht', ...(showMargins ? ['margin_ht', 'margin_rate', 'margin_base_ht'] : [])].map((key) => column(context, key));
  return [
    header,
    ...breakdown.rows.map((row) => {
      const rate = marginRate(row);
      const margins = [amount(row.margin_ht_cents), rate === null ? '' : csvNumber(rate, context.dialect), row.margin_ht_cents === null ? '' : amount(row.covered_ht_cents)];
      return [breakdownRowLabel(row, breakdown.by, context.t), csvNumber(row.quantity, context.dialect), amount(row.ttc_cents), amount(row.ht_cents), ...(showMargins ? margins : [])];
    }),
  ];
}

export function paymentsReport(summary: StatsSummary, context: ReportContext): Rows {
  const amount = (cents: number) => csvAmount(cents, context.currency, context.dialect);
  return [
    ['payment_method', 'payment_scheme', 'amount_ttc'].map((key) => column(context, key)),
    ...summary.payment_methods.flatMap((method) => {
      const label = paymentMethodLabel(method.method, context.t);
      if (method.schemes.length === 0) return [[label, '', amount(method.amount_cents)]];
      // The part paid without a scheme keeps its own row beside the schemes'.
      const withoutScheme = method.amount_cents - method.schemes.reduce((sum, scheme) => sum + scheme.amount_cents, 0);
      return [
        ...(withoutScheme !== 0 ? [[label, '', amount(withoutScheme)]] : []),
        ...method.schemes.map((scheme) => [label, paymentSchemeLabel(method.method, scheme.scheme), amount(scheme.amount_cents)]),
      ];
    }),
  ];
}

export function vatReport(summary: StatsSummary, context: ReportContext): Rows {
  const amount = (cents: number) => csvAmount(cents, context.currency, context.dialect);
  return [
    ['vat_rate', 'vat_scheme', 'vat_base_ht', 'vat_amount'].map((key) => column(context, key)),
    ...summary.vat_bands.map((band) => [csvNumber(band.vat_rate, context.dialect), context.t(`stats_export.vat_scheme_${band.vat_scheme}`), amount(band.ht_cents), amount(band.vat_cents)]),
  ];
}

/** A day of the summary; refunds and bookings count when the service reports them for the day. */
type DailyFigure = StatsSummary['daily'][number] & Partial<Record<'refunds_ttc_cents' | 'refunds_ht_cents' | 'bookings_ttc_cents' | 'bookings_ht_cents', number>>;

export function dailyReport(summary: StatsSummary, context: ReportContext): Rows {
  const amount = (cents: number) => csvAmount(cents, context.currency, context.dialect);
  const keys = ['date', 'tickets', 'counter_ttc', 'counter_ht', 'refunds_ttc', 'refunds_ht', 'bookings_ttc', 'bookings_ht', 'revenue_ttc', 'revenue_ht'];
  return [
    keys.map((key) => column(context, key)),
    ...(summary.daily as DailyFigure[]).map((day) => {
      const refunds = { ttc: day.refunds_ttc_cents ?? 0, ht: day.refunds_ht_cents ?? 0 };
      const bookings = { ttc: day.bookings_ttc_cents ?? 0, ht: day.bookings_ht_cents ?? 0 };
      return [
        day.day,
        String(day.ticket_count),
        amount(day.ttc_cents),
        amount(day.ht_cents),
        amount(refunds.ttc),
        amount(refunds.ht),
        amount(bookings.ttc),
        amount(bookings.ht),
        amount(day.ttc_cents - refunds.ttc + bookings.ttc),
        amount(day.ht_cents - refunds.ht + bookings.ht),
      ];
    }),
  ];
}

interface Activity {
  ticket_count: number;
  revenue_cents: number;
}

/** Tickets, takings, average basket and share per row, then the takings nobody is attached to. */
function activityReport<T extends Activity>(rows: readonly T[], unattributed: Activity, leading: { header: string[]; cells(row: T): string[] }, unattributedKey: string, context: ReportContext): Rows {
  const amount = (cents: number) => csvAmount(cents, context.currency, context.dialect);
  const total = rows.reduce((sum, row) => sum + row.revenue_cents, unattributed.revenue_cents);
  const extra = leading.header.length - 1;
  return [
    [...leading.header, 'tickets', 'collected_ttc', 'average_basket_ttc', 'share'].map((key) => column(context, key)),
    ...rows.map((row) => [
      ...leading.cells(row),
      String(row.ticket_count),
      amount(row.revenue_cents),
      amount(averageBasket(row.revenue_cents, row.ticket_count)),
      csvNumber(share(row.revenue_cents, total), context.dialect),
    ]),
    ...(unattributed.ticket_count > 0 || unattributed.revenue_cents !== 0
      ? [[context.t(`stats_export.${unattributedKey}`), ...Array<string>(extra).fill(''), String(unattributed.ticket_count), amount(unattributed.revenue_cents), '', '']]
      : []),
  ];
}

export const operatorsReport = (answer: StatsOperators, context: ReportContext): Rows =>
  activityReport(answer.operators, answer.unattributed, { header: ['operator', 'role'], cells: (row) => [row.name, context.t(`stats_export.role_${row.role}`, { defaultValue: row.role })] }, 'unattributed_operator', context);

export const registersReport = (answer: StatsRegisters, context: ReportContext): Rows =>
  activityReport(answer.registers, answer.unattributed, { header: ['register'], cells: (row) => [row.label] }, 'unattributed_register', context);
