import { useTranslation } from 'react-i18next';
import { Callout, Card, Spinner, Text } from '../../components';
import { formatMoney } from '../../money/money.ts';
import { useCustomerStats, type CustomerStats } from '../customers.api.ts';
import { discountShare, purchaseFrequency } from './figures.ts';

const MISSING = '-';
const DAY_MS = 86_400_000;

function Figure({ label, value, detail, testId }: { label: string; value: string; detail?: string | null; testId: string }) {
  return (
    <div className="tv-customer-sheet__figure" data-testid={testId}>
      <Text size="caption" tone="muted">
        {label}
      </Text>
      <Text weight="semibold">{value}</Text>
      {detail && (
        <Text size="caption" tone="muted">
          {detail}
        </Text>
      )}
    </div>
  );
}

/** The customer's figures as read on the sheet: any value the service cannot give shows "-". */
export function FigureGrid({ stats }: { stats: CustomerStats }) {
  const { t, i18n } = useTranslation();
  const money = (cents: number | null) => (cents === null ? MISSING : formatMoney(cents));
  const date = (iso: string | null) => (iso ? new Intl.DateTimeFormat(i18n.language, { dateStyle: 'medium' }).format(new Date(iso)) : null);
  const number = (value: number) => new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 1 }).format(value);
  const relative = (iso: string) =>
    new Intl.RelativeTimeFormat(i18n.language, { numeric: 'auto' }).format(-Math.floor((Date.now() - Date.parse(iso)) / DAY_MS), 'day');
  const share = discountShare(stats.discounts_granted_ttc_cents, stats.discounts_gross_ttc_cents);
  const frequency = purchaseFrequency(stats.purchase_count, stats.first_purchase_at, stats.last_purchase_at);
  const frequencyText =
    frequency.kind === 'per_year' ? t('customer_sheet.fig_frequency_value', { value: number(frequency.value) }) : frequency.kind === 'under_a_day' ? t('customer_sheet.fig_under_day') : MISSING;
  return (
    <div className="tv-customer-sheet__figures" data-testid="customer-figures">
      <Figure
        label={t('customer_sheet.fig_revenue')}
        value={money(stats.revenue_net_ttc_cents)}
        detail={stats.sale_count === null ? null : t('customer_sheet.fig_revenue_detail', { count: stats.sale_count, amount: money(stats.reservations_ttc_cents) })}
        testId="figure-revenue"
      />
      <Figure label={t('customer_sheet.fig_basket')} value={money(stats.avg_basket_ttc_cents)} testId="figure-basket" />
      <Figure
        label={t('customer_sheet.fig_last_purchase')}
        value={stats.last_purchase_at ? relative(stats.last_purchase_at) : MISSING}
        detail={date(stats.last_purchase_at)}
        testId="figure-last-purchase"
      />
      <Figure
        label={t('customer_sheet.fig_since')}
        value={date(stats.first_purchase_at) ?? MISSING}
        detail={stats.purchase_count === null ? null : t('customer_sheet.fig_since_detail', { count: stats.purchase_count })}
        testId="figure-since"
      />
      <Figure
        label={t('customer_sheet.fig_discounts')}
        value={money(stats.discounts_granted_ttc_cents)}
        detail={share === null ? MISSING : t('customer_sheet.fig_discounts_detail', { share: number(share) })}
        testId="figure-discounts"
      />
      <Figure
        label={t('customer_sheet.fig_vouchers')}
        value={money(stats.credit_note_balance_cents)}
        detail={stats.credit_note_count === null ? null : t('customer_sheet.fig_vouchers_detail', { count: stats.credit_note_count })}
        testId="figure-vouchers"
      />
      <Figure
        label={t('customer_sheet.fig_outstanding')}
        value={money(stats.outstanding_total_cents)}
        detail={stats.outstanding_quote_count === null ? null : t('customer_sheet.fig_outstanding_detail', { count: stats.outstanding_quote_count })}
        testId="figure-outstanding"
      />
      <Figure label={t('customer_sheet.fig_frequency')} value={frequencyText} testId="figure-frequency" />
    </div>
  );
}

export function SheetFigures({ customerId }: { customerId: string }) {
  const { t } = useTranslation();
  const stats = useCustomerStats(customerId, true);
  return (
    <Card>
      <Text size="md" weight="semibold">
        {t('customer_sheet.figures_title')}
      </Text>
      {stats.isError ? (
        <Callout tone="error" testId="customer-figures-failed">
          {t('customer_sheet.figures_failed')}
        </Callout>
      ) : stats.data ? (
        <FigureGrid stats={stats.data} />
      ) : (
        <Spinner />
      )}
    </Card>
  );
}
