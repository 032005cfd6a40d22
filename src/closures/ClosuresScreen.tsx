import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AccountingExportDialog } from '../accounting/AccountingExportDialog';
import { ArchiveDialog } from '../archive/ArchiveDialog';
import { Button, Callout, Field, HStack, Segmented, Select, Text, TextInput, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import type { Field as Column } from '../list-view/columns.ts';
import { DataTable } from '../list-view/DataTable';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { periodBounds, presetPeriod, samePeriod, type PeriodValue } from '../list-view/period.ts';
import { tablePrefs, useListPrefs } from '../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../money';
import { routeOfRecord } from '../navigation/records.ts';
import type { Route } from '../navigation/routes.ts';
import { usePermissions } from '../permissions/use-permissions.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { MarkingsDialog } from '../markings/MarkingsDialog';
import { useNavigation } from '../shell/navigation-state';
import { vatRecapCsv } from '../vat/vat-proofs.api.ts';
import { closeBlock, useCloseAction } from './close-action.ts';
import { CloseConfirmDialog } from './CloseConfirmDialog';
import { ClosureReportDrawer } from './ClosureReportDrawer';
import { searchClosures, sortClosures, type ClosureSortKey } from './closure-list.ts';
import { useClosureTexts } from './closure-texts.ts';
import { CLOSURE_SCOPES, type ClosureRow, type ClosureScope } from './closure-types.ts';
import { closureTargetOf, targetRoute } from './closure-route.ts';
import { TechnicalEventsView } from './TechnicalEventsView';
import { useClosureList, useClosurePreview } from './closures.api.ts';
import { CLOSURE_PERIOD_DEFAULT, CLOSURE_PERIOD_PRESETS, readClosuresQuery, writeClosuresQuery, type ClosuresQuery } from './closures-query.ts';
import { ReportActions } from './ReportActions';
import './closures.css';

const rowKey = (row: ClosureRow) => row.id;

/** The sealed closures by scope, the live X report of the day, and the monthly and yearly seals. */
export function ClosuresScreen() {
  const { t } = useTranslation();
  const navigation = useNavigation();
  const rights = usePermissions();
  const texts = useClosureTexts();
  const timeZone = shopTimeZone();
  const value = useMemo(() => readClosuresQuery(navigation.query, new Date(), timeZone), [navigation.query, timeZone]);
  const change = (patch: Partial<ClosuresQuery>) => navigation.setQuery(writeClosuresQuery({ ...value, ...patch }));
  const { scope } = value;
  const canClose = rights.has('can_close_z');
  const canExport = rights.has('can_export_journal');

  const days = scope === 'daily' && value.period.preset !== 'all-time' ? { from: value.period.from, to: value.period.to } : null;
  const list = useClosureList(scope, { days, closer: scope === 'daily' ? value.closer : null });
  const sealing = scope !== 'daily' && canClose;
  const preview = useClosurePreview(scope, sealing);
  const action = useCloseAction(scope);
  const [confirming, setConfirming] = useState(false);
  const [exportingAccounts, setExportingAccounts] = useState(false);
  const [archiving, setArchiving] = useState(false);
  const prefs = useListPrefs('closures');

  const search = useMemo(
    () => searchClosures(list.data?.rows ?? [], value.q, texts.rowTexts, storedTraining() !== null),
    [list.data, value.q, texts],
  );
  const rows = useMemo(() => (search.refused ? [] : sortClosures(search.rows, value.sort)), [search, value.sort]);

  const closerOptions = [
    { value: 'all', label: t('closures.closer_all') },
    ...(list.data?.has_automatic ? [{ value: 'automatic', label: t('closures.closer_automatic') }] : []),
    ...(list.data?.closers ?? []).map((person) => ({ value: person.id, label: `${person.first_name} ${person.last_name}`.trim() })),
  ];

  const fields = useMemo<Column<ClosureRow>[]>(
    () => [
      {
        id: 'closure', label: t('closures.col_closure'), type: 'text', value: (row) => row.closure_number, required: true, priority: 1, width: 'flex',
        render: (row) => (
          <span className="tv-closures__cell">
            <Text weight="medium">{texts.title(row.period_type, row.business_date)}</Text>
            <Text size="caption" tone="muted">
              {[texts.number(row.period_type, row.closure_number), t('closures.ticket_count', { count: row.ticket_count }), texts.closedBy(row.closed_by, row.closed_at)].join(' · ')}
            </Text>
          </span>
        ),
      },
      { id: 'ht', label: t('closures.col_ht'), type: 'money', value: (row) => row.ht_cents, render: (row) => formatMoney(row.ht_cents), required: true, priority: 1, width: 110, align: 'end' },
      { id: 'vat', label: t('closures.col_vat'), type: 'money', value: (row) => row.vat_cents, render: (row) => formatMoney(row.vat_cents), required: true, priority: 1, width: 100, align: 'end' },
      { id: 'ttc', label: t('closures.col_ttc'), type: 'money', value: (row) => row.net_ttc_cents, render: (row) => formatMoney(row.net_ttc_cents), required: true, priority: 1, width: 110, align: 'end' },
    ],
    [t, texts],
  );

  const open = (route: Route) => navigation.navigate(route);
  const target = closureTargetOf(navigation.route.closure);

  // An export needs bounds: all time exports the current month.
  const exportPeriod = value.period.preset === 'all-time' ? presetPeriod('this-month', new Date(), timeZone) : value.period;
  const exportRecap = async () => {
    const bounds = periodBounds(exportPeriod, timeZone)!;
    try {
      const file = await vatRecapCsv(bounds.from.toISOString(), bounds.to.toISOString());
      await saveDocument(file.blob, file.name);
    } catch {
      pushToast({ message: t('journal.vat_recap_export_failed'), tone: 'error' });
    }
  };

  const filtered = value.q.trim() !== '' || value.closer !== null;
  const empty = search.refused ? (
    <Text tone="muted">{t('training.document_number_refused')}</Text>
  ) : scope === 'daily' && !filtered ? (
    <HStack gap="sm">
      <Text tone="muted">{t('closures.empty_daily')}</Text>
      {value.period.preset !== 'all-time' && (
        <Button variant="link" onClick={() => change({ period: presetPeriod('all-time', new Date(), timeZone) })} testId="closures-show-all">
          {t('closures.empty_show_all')}
        </Button>
      )}
    </HStack>
  ) : (
    <Text tone="muted">{t(filtered ? 'closures.empty_filtered' : `closures.empty_${scope}`)}</Text>
  );

  const block = closeBlock({ state: action.state, loading: preview.isPending, failed: preview.isError, preview: preview.data });

  if (navigation.route.view === 'events') {
    return (
      <div className="tv-closures" data-testid="closures-screen">
        <div className="tv-closures__bar">
          <Button size="sm" variant="ghost" onClick={() => open({ screen: 'clotures' })} testId="closures-back">
            {t('closures.title')}
          </Button>
        </div>
        <TechnicalEventsView />
      </div>
    );
  }

  return (
    <div className="tv-closures" data-testid="closures-screen">
      <div className="tv-closures__bar">
        <Segmented
          label={t('closures.title')}
          size="sm"
          value={scope}
          onChange={(next: ClosureScope) => change({ scope: next, closer: null })}
          options={CLOSURE_SCOPES.map((option) => ({ value: option, label: t(`closures.scope_${option}`), testId: `closures-scope-${option}` }))}
        />
        {scope === 'daily' && (
          <PeriodPicker
            scope="closures"
            initial={CLOSURE_PERIOD_DEFAULT}
            presets={CLOSURE_PERIOD_PRESETS}
            value={value.period}
            onChange={(period: PeriodValue) => !samePeriod(period, value.period) && change({ period })}
          />
        )}
        {scope === 'daily' && closerOptions.length > 2 && (
          <Field label={t('closures.closer_filter')} width="sm">
            <Select size="sm" options={closerOptions} value={value.closer ?? 'all'} onChange={(closer) => change({ closer: closer === 'all' ? null : closer })} testId="closures-closer" />
          </Field>
        )}
        <Field label={t('closures.search')} width="sm">
          <TextInput size="sm" value={value.q} onChange={(q) => change({ q })} maxLength={60} testId="closures-search" />
        </Field>
        <div className="tv-closures__actions">
          {scope === 'daily' && (
            <Button size="sm" variant="outline" onClick={() => open(targetRoute({ kind: 'live' }))} testId="closures-live">
              {t('closures.live_day')}
            </Button>
          )}
          {scope === 'daily' && canExport && (
            <Button size="sm" variant="ghost" onClick={() => open({ screen: 'clotures', view: 'events' })} testId="closures-technical-events">
              {t('closures.technical.tab')}
            </Button>
          )}
          {scope === 'daily' && canExport && (
            <Button size="sm" variant="ghost" onClick={() => setArchiving(true)} testId="closures-archive">
              {t('archive.title')}
            </Button>
          )}
          {scope === 'daily' && canExport && (
            <Button size="sm" variant="ghost" onClick={() => void exportRecap()} testId="closures-vat-recap">
              {t('closures.vat_recap_export')}
            </Button>
          )}
          {scope === 'daily' && canExport && (
            <Button size="sm" variant="ghost" onClick={() => setExportingAccounts(true)} testId="closures-accounting-export">
              {t('accounting.export_title')}
            </Button>
          )}
          {scope === 'daily' && canExport && (
            <Button size="sm" variant="ghost" onClick={() => open({ screen: 'clotures', view: 'markings' })} testId="closures-markings">
              {t('markings.title')}
            </Button>
          )}
          {sealing && (
            <Button size="sm" variant="primary" disabled={block !== null || action.state === 'loading'} onClick={() => setConfirming(true)} testId="closures-seal">
              {t(scope === 'monthly' ? 'closures.close_month' : 'closures.close_year')}
            </Button>
          )}
        </div>
      </div>
      {sealing && block === 'nothing' && <Text tone="muted">{t('closures.nothing_to_close')}</Text>}
      {sealing && action.state === 'error' && <Callout tone="error">{t('closures.close_error')}</Callout>}
      {sealing && action.state === 'done' && <Callout tone="positive">{t('closures.close_done')}</Callout>}
      {list.isError && <Callout tone="error">{t('closures.load_failed')}</Callout>}
      {list.data?.truncated && <Callout tone="info">{t('closures.truncated')}</Callout>}
      <div className="tv-closures__table">
        <DataTable
          label={t('closures.title')}
          fields={fields}
          rows={rows}
          rowKey={rowKey}
          onOpen={(row) => open(targetRoute({ kind: 'sealed', periodType: row.period_type, closureNumber: row.closure_number }))}
          {...tablePrefs(prefs)}
          sort={{ field: value.sort.key, dir: value.sort.dir }}
          onSort={(sort) => change({ sort: { key: sort.field as ClosureSortKey, dir: sort.dir } })}
          rowActions={(row) => <ReportActions target={{ kind: 'sealed', periodType: row.period_type, closureNumber: row.closure_number }} pdfOnly />}
          rowActionsWidth={80}
          loading={list.isPending}
          empty={empty}
          twoLines
          rowTestId="closures-row"
        />
      </div>
      {target && <ClosureReportDrawer target={target} onMove={(next) => open(targetRoute(next))} onClose={() => open({ screen: 'clotures' })} onOpenSale={(id) => open(routeOfRecord({ kind: 'sale', id }))} />}
      {navigation.route.view === 'markings' && canExport && <MarkingsDialog onClose={() => open({ screen: 'clotures' })} />}
      {archiving && <ArchiveDialog days={days} onClose={() => setArchiving(false)} />}
      {exportingAccounts && <AccountingExportDialog days={{ from_day: exportPeriod.from, to_day: exportPeriod.to }} onClose={() => setExportingAccounts(false)} />}
      {sealing && preview.data && (
        <CloseConfirmDialog
          open={confirming}
          title={t(scope === 'monthly' ? 'closures.close_month_title' : 'closures.close_year_title')}
          numberKey={`closures.number_${scope}`}
          preview={preview.data}
          busy={action.state === 'loading'}
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            void action.close();
          }}
        />
      )}
    </div>
  );
}
