import { schemeDisplayName } from '@tarvo/caisse-core';
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, HStack, Spinner, Text, VStack } from '../components';
import { formatMoney } from '../money';
import type { ClosureTarget } from '../printing/flows/closure-print.ts';
import { ServiceAnswerError } from '../services/remote-call.ts';
import { closureNumberText, useClosureTexts } from './closure-texts.ts';
import type { ClosureReport } from './closure-types.ts';
import { useClosureReport } from './closures.api.ts';
import { useRate } from './format.ts';
import { methodKey } from '../journal/journal-rows.ts';
import { settlementCountsKnown, terminalsShown, vatRows } from './report-sections.ts';
import { ReportActions } from './ReportActions';
import { ReportDetailSections } from './ReportDetailSections';

interface Props {
  target: ClosureTarget;
  /** Opens the previous or next report of the same scope. */
  onMove: (target: ClosureTarget) => void;
  onClose: () => void;
  onOpenSale: (saleId: string) => void;
}

const isMismatch = (error: unknown) => error instanceof ServiceAnswerError && error.message.startsWith('CLOSURE_REPORT_MISMATCH');

/** A closure's report, or the live X report of the day refreshed while it is open. */
export function ClosureReportDrawer({ target, onMove, onClose, onOpenSale }: Props) {
  const { t } = useTranslation();
  const texts = useClosureTexts();
  const report = useClosureReport(target);
  const data = report.data;
  // An included closure opens in a second drawer over this one.
  const [inner, setInner] = useState<ClosureTarget | null>(null);
  const targetKey = JSON.stringify(target);
  useEffect(() => setInner(null), [targetKey]);
  const scope = target.kind === 'live' ? 'daily' : target.periodType;
  const heading = target.kind === 'live' ? t('closures.live_title') : texts.number(scope, target.closureNumber);
  const title = data ? `${heading} · ${target.kind === 'live' ? texts.longDay(data.business_date) : texts.title(scope, data.business_date)}` : heading;
  const subtitle = !data
    ? undefined
    : data.sealed && data.closed_at
      ? [t('closures.all_tills'), texts.closedBy(data.closed_by, data.closed_at)].join(' · ')
      : t('closures.live_subtitle');
  const step = (closureNumber: number | null) => closureNumber !== null && onMove({ kind: 'sealed', periodType: scope, closureNumber });

  return (
    <Drawer
      open
      onClose={onClose}
      title={title}
      subtitle={subtitle}
      testId="closure-report"
      footer={
        <HStack justify="space-between" wrap>
          {target.kind === 'sealed' ? (
            <HStack gap="xs">
              <Button size="sm" variant="ghost" disabled={data?.previous_closure_number == null} onClick={() => step(data?.previous_closure_number ?? null)} testId="closure-report-previous">
                {t('closures.previous')}
              </Button>
              <Button size="sm" variant="ghost" disabled={data?.next_closure_number == null} onClick={() => step(data?.next_closure_number ?? null)} testId="closure-report-next">
                {t('closures.next')}
              </Button>
            </HStack>
          ) : (
            <span />
          )}
          <ReportActions target={target} />
        </HStack>
      }
    >
      {report.isPending && <Spinner />}
      {report.isError && <Callout tone="error">{t(isMismatch(report.error) ? 'closures.report_mismatch' : 'closures.report_failed')}</Callout>}
      {data && <ReportBody report={data} onOpenSale={onOpenSale} onOpenInner={(closureNumber) => setInner({ kind: 'sealed', periodType: scope === 'yearly' ? 'monthly' : 'daily', closureNumber })} />}
      {inner && <ClosureReportDrawer target={inner} onMove={setInner} onClose={() => setInner(null)} onOpenSale={onOpenSale} />}
    </Drawer>
  );
}

function Section({ title, children, testId }: { title: string; children: ReactNode; testId: string }) {
  return (
    <section className="tv-closure-report__section" data-testid={testId}>
      <Text weight="semibold">{title}</Text>
      <dl className="tv-closure-panel__lines">{children}</dl>
    </section>
  );
}

function Line({ label, value, sub, total }: { label: ReactNode; value: ReactNode; sub?: boolean; total?: boolean }) {
  return (
    <div className={`tv-closure-panel__line${sub ? ' tv-closure-panel__line--sub' : ''}${total ? ' tv-closure-panel__line--total' : ''}`}>
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

function ReportBody({ report, onOpenInner, onOpenSale }: { report: ClosureReport; onOpenInner: (closureNumber: number) => void; onOpenSale: (saleId: string) => void }) {
  const { t } = useTranslation();
  const texts = useClosureTexts();
  const rate = useRate();
  const { figures, detail } = report;
  const vat = vatRows(report);
  const counted = settlementCountsKnown(report);
  const treatment = (name: string) => t(`vat.treatment_${name}`, { defaultValue: name });
  const method = (name: string) => t(methodKey(name), { defaultValue: name });
  const deposits = detail?.deposits_ttc_cents ?? 0;

  return (
    <VStack gap="lg">
      <Section title={t('closures.section_key_figures')} testId="closure-report-figures">
        <Line label={t('closures.fig_net')} value={<>{formatMoney(figures.net_ttc_cents)}{deposits !== 0 && <Text size="caption" tone="muted"> {t('closures.fig_deposits_part', { amount: formatMoney(deposits) })}</Text>}</>} />
        <Line label={t('closures.fig_ht')} value={formatMoney(figures.ht_cents)} />
        <Line label={t('closures.fig_vat')} value={formatMoney(figures.vat_cents)} />
        <Line label={t('closures.fig_tickets')} value={figures.ticket_count} />
        <Line label={t('closures.fig_average')} value={figures.ticket_count > 0 && figures.average_ticket_ttc_cents !== null ? formatMoney(figures.average_ticket_ttc_cents) : '-'} />
        <Line label={t('closures.fig_refunds', { count: figures.refund_count })} value={formatMoney(-Math.abs(figures.refunds_ttc_cents))} />
        {figures.stored_value_issued_cents !== 0 && <Line label={<>{t('closures.fig_gift_cards')} <Text size="caption" tone="muted">{t('closures.fig_gift_cards_hint')}</Text></>} value={formatMoney(figures.stored_value_issued_cents)} />}
        {detail && <Line label={t('closures.fig_discounts')} value={formatMoney(detail.discounts_ttc_cents)} />}
        {detail && <Line label={t('closures.fig_cash_gap')} value={detail.cash_gap_cents === null ? '-' : formatMoney(detail.cash_gap_cents)} />}
      </Section>

      <Section title={t('closures.section_revenue')} testId="closure-report-revenue">
        <Line label={t('closures.rev_gross')} value={formatMoney(figures.gross_sales_ttc_cents)} />
        <Line label={t('closures.rev_refunds')} value={formatMoney(-Math.abs(figures.refunds_ttc_cents))} />
        <Line label={t('closures.rev_net')} value={formatMoney(figures.net_ttc_cents)} total />
        {deposits !== 0 && <Line label={t('closures.rev_deposits')} value={formatMoney(deposits)} />}
        {figures.eco_part_ttc_cents !== 0 && <Line label={t('closures.rev_eco_part')} value={formatMoney(figures.eco_part_ttc_cents)} />}
        {figures.exempt_turnover.map((row) => (
          <Line key={row.vat_treatment} label={t('closures.rev_exempt', { treatment: treatment(row.vat_treatment) })} value={formatMoney(row.ht_cents)} />
        ))}
        {report.vat_regularisation && (
          <Line
            label={<>{t('closures.rev_vat_regularisation')} <Text size="caption" tone="muted">{t('closures.rev_vat_regularisation_base', { base: formatMoney(report.vat_regularisation.exempt_ttc_cents) })}</Text></>}
            value={formatMoney(report.vat_regularisation.vat_cents)}
          />
        )}
        {report.caution_kept.total_cents !== 0 && <Line label={t('closures.rev_caution_kept')} value={formatMoney(report.caution_kept.total_cents)} />}
      </Section>

      <Section title={t('closures.section_vat')} testId="closure-report-vat">
        {vat.rows.map((row) => (
          <Line
            key={`${row.vat_treatment ?? ''}:${row.vat_scheme ?? ''}:${row.vat_rate}`}
            label={row.vat_treatment ? treatment(row.vat_treatment) : row.vat_scheme === 'margin' ? t('closures.vat_margin', { rate: rate(row.vat_rate) }) : rate(row.vat_rate)}
            value={`${formatMoney(row.ht_cents)} · ${formatMoney(row.vat_cents)} · ${formatMoney(row.ttc_cents)}`}
          />
        ))}
        <Line label={t('closures.total')} value={`${formatMoney(vat.total.ht)} · ${formatMoney(vat.total.vat)} · ${formatMoney(vat.total.ttc)}`} total />
      </Section>

      <Section title={t('closures.section_settlements')} testId="closure-report-settlements">
        {report.settlements.map((row) => (
          <div key={row.method}>
            <Line label={method(row.method)} value={<>{counted && row.count !== null && <Text tone="muted">{row.count} · </Text>}{formatMoney(row.amount_cents)}</>} />
            {row.schemes.map((scheme) => (
              <Line key={scheme.payment_scheme} label={schemeDisplayName(row.method, scheme.payment_scheme) ?? scheme.payment_scheme} value={<>{counted && scheme.count !== null && <Text tone="muted">{scheme.count} · </Text>}{formatMoney(scheme.amount_cents)}</>} sub />
            ))}
          </div>
        ))}
        {report.settlement_regularisation && (
          <Line
            label={t('closures.set_regularisation', { numbers: report.settlement_regularisation.closure_numbers.map(closureNumberText).join(', ') })}
            value={formatMoney(report.settlement_regularisation.settlements.reduce((sum, row) => sum + row.amount_cents, 0))}
            sub
          />
        )}
        <Line label={t('closures.total')} value={formatMoney(report.settlements.reduce((sum, row) => sum + row.amount_cents, 0))} total />
      </Section>

      {terminalsShown(report) && detail && (
        <Section title={t('closures.section_terminals')} testId="closure-report-terminals">
          {detail.by_terminal.map((row) => (
            <Line key={row.terminal_id} label={row.is_system ? t('closures.system_till') : row.label} value={`${t('closures.ticket_count', { count: row.ticket_count })} · ${formatMoney(row.net_ttc_cents)}`} />
          ))}
        </Section>
      )}

      {detail && <ReportDetailSections detail={detail} onOpenSale={onOpenSale} />}

      {report.inner_closures.length > 0 && (
        <Section title={t('closures.section_inner')} testId="closure-report-inner">
          {report.inner_closures.map((row) => (
            <Line
              key={row.closure_number}
              label={
                <Button variant="link" onClick={() => onOpenInner(row.closure_number)} testId="closure-report-inner-open">
                  {texts.number(report.period_type === 'yearly' ? 'monthly' : 'daily', row.closure_number)}
                </Button>
              }
              value={`${t('closures.ticket_count', { count: row.ticket_count })} · ${formatMoney(row.net_ttc_cents)}`}
            />
          ))}
        </Section>
      )}

      {report.seal && (
        <Section title={t('closures.section_seal')} testId="closure-report-seal">
          <Line label={t('closures.seal_period')} value={`${texts.longDay(report.period_start.slice(0, 10))} – ${texts.longDay(report.period_end.slice(0, 10))}`} />
          <Line label={t('closures.seal_closed_by')} value={report.closed_by ? `${report.closed_by.first_name} ${report.closed_by.last_name}`.trim() : t('closures.seal_automatic')} />
          <Line label={t('closures.seal_entries')} value={report.seal.entries_covered} />
          <Line label={t('closures.seal_previous')} value={formatMoney(report.seal.perpetual_previous_ttc_cents)} />
          <Line label={t('closures.seal_perpetual')} value={formatMoney(report.seal.perpetual_total_ttc_cents)} total />
          <Line label={t('closures.seal_hash')} value={<Text mono size="caption">{report.seal.entry_hash}</Text>} />
        </Section>
      )}
    </VStack>
  );
}
