import { businessDayOf, schemeDisplayName } from '@tarvo/caisse-core';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Select, Text } from '../components';
import { formatMoney, shopTimeZone } from '../money';
import type { ClosurePerson, ReportDetail } from './closure-types.ts';
import { methodKey } from '../journal/journal-rows.ts';
import { filterTickets, ONLINE, spansDays, ticketAmount, ticketChoices, type TicketFilter } from './ticket-detail.ts';

const KINDS = new Set(['sale', 'deposit', 'balance', 'online', 'refund', 'correction', 'stored_value', 'vat_regularisation', 'settlement_regularisation']);
const nameOf = (person: ClosurePerson | null) => (person ? `${person.first_name} ${person.last_name}`.trim() : '');
const ALL = 'all';

/** The day's drawers, sellers and operations of a daily or live report. */
export function ReportDetailSections({ detail, onOpenSale }: { detail: ReportDetail; onOpenSale: (saleId: string) => void }) {
  const { t, i18n } = useTranslation();
  const timeZone = shopTimeZone();
  const time = useMemo(() => new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit', timeZone }), [i18n.language, timeZone]);
  const dayTime = useMemo(() => new Intl.DateTimeFormat(i18n.language, { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit', timeZone }), [i18n.language, timeZone]);
  const [filter, setFilter] = useState<TicketFilter>({ operator: null, method: null });
  const method = (value: string) => {
    const [name, scheme] = value.split(':');
    const label = t(methodKey(name!), { defaultValue: name });
    return scheme ? `${label} · ${schemeDisplayName(name!, scheme) ?? scheme}` : label;
  };
  const methods = [...new Set(detail.by_operator.flatMap((row) => row.settlements.map((settlement) => settlement.method)))];
  const choices = ticketChoices(detail.tickets);
  const tickets = filterTickets(detail.tickets, filter);
  const stamp = spansDays(detail.tickets, (at) => businessDayOf(new Date(at), timeZone)) ? dayTime : time;

  return (
    <>
      {detail.drawers.length > 0 && (
        <section className="tv-closure-report__section" data-testid="closure-report-drawers">
          <Text weight="semibold">{t('closures.section_drawers')}</Text>
          {detail.drawers.map((drawer) => (
            <div key={drawer.cash_session_id} className="tv-closure-report__block">
              <Text weight="medium">{drawer.terminal_label}</Text>
              <Text size="caption" tone="muted">
                {[
                  t('closures.drawer_opened', { time: time.format(new Date(drawer.opened_at)), name: nameOf(drawer.opened_by) }),
                  drawer.closed_at ? t('closures.drawer_closed', { time: time.format(new Date(drawer.closed_at)), name: nameOf(drawer.closed_by) }) : t('closures.drawer_open'),
                ].join(' · ')}
              </Text>
              <dl className="tv-closure-panel__lines">
                <Amount label={t('closures.drawer_float')} value={formatMoney(drawer.opening_float_cents)} />
                <Amount label={t('closures.drawer_movements')} value={formatMoney(drawer.movements_cents)} />
                <Amount label={t('closures.drawer_expected')} value={formatMoney(drawer.expected_cash_cents)} />
                <Amount label={t('closures.drawer_counted')} value={drawer.counted_cash_cents === null ? t('closures.drawer_open') : formatMoney(drawer.counted_cash_cents)} />
                {drawer.variance_cents !== null && (
                  <Amount label={t('closures.drawer_gap')} value={`${formatMoney(drawer.variance_cents)}${drawer.variance_reason ? ` · ${drawer.variance_reason}` : ''}`} />
                )}
              </dl>
            </div>
          ))}
        </section>
      )}

      {detail.by_operator.length > 0 && (
        <section className="tv-closure-report__section" data-testid="closure-report-operators">
          <Text weight="semibold">{t('closures.section_operators')}</Text>
          <table className="tv-closure-report__table tv-closure-report__table--figures">
            <thead>
              <tr>
                <th />
                <th>{t('closures.fig_tickets')}</th>
                <th>{t('closures.rev_net')}</th>
                {methods.map((name) => (
                  <th key={name}>{method(name)}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {detail.by_operator.map((row) => (
                <tr key={row.operator?.id ?? ONLINE}>
                  <td>{row.operator ? nameOf(row.operator) : t('closures.operator_online')}</td>
                  <td>{row.ticket_count}</td>
                  <td>{formatMoney(row.net_ttc_cents)}</td>
                  {methods.map((name) => (
                    <td key={name}>{formatMoney(row.settlements.filter((settlement) => settlement.method === name).reduce((sum, settlement) => sum + settlement.amount_cents, 0))}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      )}

      {detail.tickets.length > 0 && (
        <section className="tv-closure-report__section" data-testid="closure-report-tickets">
          <Text weight="semibold">{t('closures.section_tickets')}</Text>
          {(choices.operators.length > 0 || choices.methods.length > 0) && (
            <HStack gap="sm" wrap>
              {choices.operators.length > 0 && (
                <Field label={t('closures.filter_operator')} width="sm">
                  <Select
                    size="sm"
                    value={filter.operator ?? ALL}
                    onChange={(value) => setFilter({ ...filter, operator: value === ALL ? null : value })}
                    options={[{ value: ALL, label: t('closures.filter_all') }, ...choices.operators.map(([id, person]) => ({ value: id, label: person ? nameOf(person) : t('closures.operator_online') }))]}
                    testId="closure-report-operator"
                  />
                </Field>
              )}
              {choices.methods.length > 0 && (
                <Field label={t('closures.filter_method')} width="sm">
                  <Select
                    size="sm"
                    value={filter.method ?? ALL}
                    onChange={(value) => setFilter({ ...filter, method: value === ALL ? null : value })}
                    options={[{ value: ALL, label: t('closures.filter_all') }, ...choices.methods.map((value) => ({ value, label: method(value) }))]}
                    testId="closure-report-method"
                  />
                </Field>
              )}
            </HStack>
          )}
          <table className="tv-closure-report__table">
            <tbody>
              {tickets.map((ticket) => (
                <tr key={ticket.entry_id} data-testid="closure-report-ticket">
                  <td>{stamp.format(new Date(ticket.occurred_at))}</td>
                  <td>
                    {ticket.sale_id ? (
                      <Button variant="link" size="sm" onClick={() => onOpenSale(ticket.sale_id!)}>
                        {ticket.receipt_number}
                      </Button>
                    ) : (
                      ticket.receipt_number
                    )}
                  </td>
                  <td>{t(`closures.kind_${KINDS.has(ticket.kind) ? ticket.kind : 'sale'}`)}</td>
                  <td>{ticket.customer_name ?? ''}</td>
                  <td>{nameOf(ticket.operator)}</td>
                  <td>{formatMoney(ticketAmount(ticket, filter.method))}</td>
                </tr>
              ))}
            </tbody>
            <tfoot>
              <tr>
                <td colSpan={5}>{t('closures.total')}</td>
                <td>{formatMoney(tickets.reduce((sum, ticket) => sum + ticketAmount(ticket, filter.method), 0))}</td>
              </tr>
            </tfoot>
          </table>
        </section>
      )}
    </>
  );
}

function Amount({ label, value }: { label: string; value: string }) {
  return (
    <div className="tv-closure-panel__line">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}
