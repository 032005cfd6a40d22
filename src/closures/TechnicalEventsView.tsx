import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Spinner, Text } from '../components';
import { PageButtons } from '../list-view/PageButtons';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { periodBounds, presetPeriod, type PeriodValue } from '../list-view/period.ts';
import { formatMoney, shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { TECHNICAL_EVENTS_PAGE_SIZE, useTechnicalEvents } from './technical-events.api.ts';
import { eventDetail, eventTitle, NO_DETAIL, type EventTextTools, type TechnicalEvent } from './technical-event-text.ts';
import './technical-events.css';


/** The service's technical-event log over a period, for those allowed to export the journal. */
export function TechnicalEventsView() {
  const { t } = useTranslation();
  const rights = usePermissions();
  if (rights.known && !rights.has('can_export_journal')) {
    return (
      <Callout tone="warning" testId="technical-events-denied">
        <strong>{t('closures.technical.denied_title')}</strong>
        <div>{t('closures.technical.denied_body')}</div>
      </Callout>
    );
  }
  return rights.known ? <EventsList /> : <Spinner />;
}

function EventsList() {
  const { t, i18n } = useTranslation();
  const [period, setPeriod] = useState<PeriodValue>(() => presetPeriod('this-month', new Date(), shopTimeZone()));
  const [page, setPage] = useState(1);
  // The presets offered all have bounds: only `all-time` has none.
  const bounds = useMemo(() => periodBounds(period, shopTimeZone())!, [period]);
  const events = useTechnicalEvents(bounds, page, true);
  const tools = useMemo<EventTextTools>(() => {
    const zone = shopTimeZone();
    const short = new Intl.DateTimeFormat(i18n.language, { day: '2-digit', month: '2-digit', year: 'numeric', timeZone: zone });
    // A bare day (`YYYY-MM-DD`) is that day wherever the shop is; an instant is read in its time zone.
    const shortDate = (iso: string) => (/^\d{4}-\d{2}-\d{2}$/.test(iso) ? short.format(new Date(`${iso}T12:00:00Z`)) : short.format(new Date(iso)));
    return { t, shortDate, money: formatMoney };
  }, [t, i18n.language]);
  const when = useMemo(() => {
    const zone = shopTimeZone();
    const time = new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit', timeZone: zone });
    const day = new Intl.DateTimeFormat(i18n.language, { weekday: 'short', day: 'numeric', month: 'short', timeZone: zone });
    return (iso: string) => `${time.format(new Date(iso))} ${day.format(new Date(iso))}`;
  }, [i18n.language]);

  const changePeriod = (value: PeriodValue) => {
    setPeriod(value);
    setPage(1);
  };
  const total = events.data?.total ?? 0;
  const pages = Math.max(1, Math.ceil(total / TECHNICAL_EVENTS_PAGE_SIZE));
  const by = (event: TechnicalEvent) => (event.actor_user_id === null ? t('closures.technical.by_system') : (event.actor_name ?? t('closures.technical.by_deleted')));

  return (
    <section className="tv-technical-events" data-testid="technical-events">
      <div className="tv-technical-events__bar">
        <PeriodPicker initial="this-month" value={period} onChange={changePeriod} />
        {events.data && (
          <span className="tv-technical-events__count" data-testid="technical-events-count">
            {t('closures.technical.count', { count: total })}
          </span>
        )}
      </div>
      {events.isError && !events.data ? (
        <Callout tone="error" testId="technical-events-error">
          {t('closures.technical.load_error')}
        </Callout>
      ) : !events.data ? (
        <Spinner />
      ) : events.data.events.length === 0 ? (
        <div className="tv-technical-events__empty" data-testid="technical-events-empty">
          <Text weight="semibold">{t('closures.technical.empty_title')}</Text>
          <Text tone="muted">{t('closures.technical.empty_body')}</Text>
        </div>
      ) : (
        <table className="tv-technical-events__table" data-testid="technical-events-table">
          <thead>
            <tr>
              <th>{t('closures.technical.col_date')}</th>
              <th>{t('closures.technical.col_event')}</th>
              <th>{t('closures.technical.col_by')}</th>
              <th>{t('closures.technical.col_till')}</th>
              <th>{t('closures.technical.col_details')}</th>
            </tr>
          </thead>
          <tbody>
            {events.data.events.map((event) => (
              <tr key={event.id} data-testid="technical-event-row">
                <td className="tv-technical-events__when">{when(event.occurred_at)}</td>
                <td>{eventTitle(event, t)}</td>
                <td>{by(event)}</td>
                <td>{event.terminal_label ?? NO_DETAIL}</td>
                <td>{eventDetail(event, tools)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {events.data && total > TECHNICAL_EVENTS_PAGE_SIZE && (
        <PageButtons
          page={page}
          pages={pages}
          onPage={setPage}
          texts={{ previous: t('closures.technical.previous'), next: t('closures.technical.next'), page: t('closures.technical.page', { page, pages }) }}
          testId="technical-events"
        />
      )}
    </section>
  );
}
