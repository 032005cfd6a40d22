import { journalSortFields, type MovementDirection } from '@tarvo/caisse-core';
import type { StockMovementRecord } from '@tarvo/caisse-core';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Segmented, Select, Switch, Text, TextInput, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { DataTable } from '../list-view/DataTable';
import { presetPeriod, startingPeriod, type PeriodMemoryScope } from '../list-view/period.ts';
import { EmptyPeriodHint, PeriodPicker } from '../list-view/PeriodPicker';
import { tablePrefs, useListPrefs, viewColumns } from '../list-view/use-list-prefs.ts';
import { useListViews } from '../list-view/use-list-views.ts';
import { ViewTabs } from '../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../list-view/views.ts';
import { shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useNavigation } from '../shell/navigation-state';
import { journalFields } from './journal-fields.tsx';
import {
  canExport, changeControls, controlsOfViewQuery, defaultControls, JOURNAL_DEFAULT_PRESET, JOURNAL_MEMORY_KEYS, JOURNAL_PRESETS, journalDays, journalFilterOf,
  journalReasons, journalSources, journalViewQuery, pageCount, type JournalControls,
} from './journal.logic.ts';
import { MovementDrawer } from './MovementDrawer';
import { refusalText } from '../errors/refusal-text.ts';
import { journalCsv, useStockJournal } from './stock.api.ts';
import { StockAdjustDrawer } from './StockAdjustDrawer';
import { SummaryPanel } from './SummaryPanel';
import './stock.css';

const SEARCH_DEBOUNCE_MS = 250;
const PERIOD_SCOPE: PeriodMemoryScope = 'stock-exit';
const NO_QUERY: ListQuery = {};
const VIEW_BINDING = { memoryKeys: JOURNAL_MEMORY_KEYS };
const movementKey = (movement: StockMovementRecord) => movement.id;

/** The stock movements screen: the journal or the period's summary, one movement, and the adjustment form. */
export function SortiesScreen() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const movementId = typeof route.movementId === 'string' ? route.movementId : null;
  const adjusting = route.record === 'in' || route.record === 'out' ? (route.record as MovementDirection) : null;
  const summary = route.view === 'summary';
  const canAdjust = usePermissions().has('can_adjust_stock');
  const home = () => navigate(summary ? { screen: 'sorties', view: 'summary' } : { screen: 'sorties' });
  return (
    <div className="tv-page tv-stock" data-testid="stock-journal">
      <Segmented
        size="sm"
        label={t('stock_movements.title')}
        value={summary ? 'summary' : 'journal'}
        onChange={(view) => navigate(view === 'summary' ? { screen: 'sorties', view: 'summary' } : { screen: 'sorties' })}
        options={[
          { value: 'journal', label: t('stock_movements.view_journal'), testId: 'view-journal' },
          { value: 'summary', label: t('stock_movements.view_summary'), testId: 'view-summary' },
        ]}
      />
      {summary ? <SummaryPanel /> : <JournalView search={typeof route.search === 'string' ? route.search : undefined} day={typeof route.day === 'string' ? route.day : undefined} />}
      {movementId && <MovementDrawer movementId={movementId} onClose={home} />}
      {adjusting && canAdjust && <StockAdjustDrawer open onClose={home} initialDirection={adjusting} />}
    </div>
  );
}

/** The journal: views, filters, the period, sort, pages and the export of the chosen period. */
function JournalView({ search, day }: { search?: string; day?: string }) {
  const { t, i18n } = useTranslation();
  const canAdjust = usePermissions().has('can_adjust_stock');
  const { navigate } = useNavigation();
  const timeZone = shopTimeZone();
  const [controls, setControls] = useState<JournalControls>(() =>
    defaultControls({ search, day }, startingPeriod(PERIOD_SCOPE, JOURNAL_DEFAULT_PRESET, new Date(), timeZone)),
  );
  const [typed, setTyped] = useState(controls.search);
  const journal = useStockJournal(journalFilterOf(controls, timeZone));
  const change = (patch: Parameters<typeof changeControls>[1]) => setControls((current) => changeControls(current, patch));

  useEffect(() => {
    if (typed === controls.search) return;
    const timer = setTimeout(() => change({ search: typed }), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, controls.search]);

  // The shop's hours, wherever the till's clock is set.
  const when = useCallback(
    (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeStyle: 'short', timeZone }).format(new Date(iso)),
    [i18n.language, timeZone],
  );
  const fields = useMemo(() => journalFields(t, when), [t, when]);
  const columnPrefs = useListPrefs('stock_movements');
  const systemViews = useMemo<SystemView[]>(
    () => [
      { id: 'all', label: t('stock_movements.direction_all'), query: NO_QUERY },
      { id: 'in', label: t('stock_movements.direction_in'), query: { direction: 'in' } },
      { id: 'out', label: t('stock_movements.direction_out'), query: { direction: 'out' } },
    ],
    [t],
  );
  const views = useListViews({
    listId: 'stock_movements',
    systemViews,
    query: journalViewQuery(controls),
    ...viewColumns(fields, columnPrefs),
    applyQuery: (query) => {
      const next = controlsOfViewQuery(query, new Date(), timeZone);
      setControls(next);
      setTyped(next.search);
    },
    binding: VIEW_BINDING,
  });

  const days = journalDays(controls.period);
  const exportCsv = async () => {
    try {
      const file = await journalCsv(journalFilterOf(controls, timeZone));
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stock_movements.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stock_movements.export_failed'), tone: 'error' });
    }
  };
  const page = journal.data;

  return (
    <>
      <ViewTabs views={views} />
      <div className="tv-filter-bar">
        <Field label={t('stock_movements.search')} width="md">
          <TextInput value={typed} onChange={setTyped} placeholder={t('stock_movements.search_placeholder')} testId="journal-search" />
        </Field>
        <Field label={t('date_filter.title')} composite width="sm">
          <PeriodPicker scope={PERIOD_SCOPE} initial={JOURNAL_DEFAULT_PRESET} presets={JOURNAL_PRESETS} value={controls.period} onChange={(period) => change({ period })} />
        </Field>
        <Field label={t('stock_movements.direction')} composite width="sm">
          <Segmented
            size="sm"
            value={controls.direction}
            onChange={(direction) => change({ direction })}
            options={[
              { value: 'all', label: t('stock_movements.direction_all') },
              { value: 'in', label: t('stock_movements.direction_in') },
              { value: 'out', label: t('stock_movements.direction_out') },
            ]}
          />
        </Field>
        <Field label={t('stock_movements.reason')} width="sm">
          <Select
            size="sm"
            value={controls.reason}
            onChange={(reason) => change({ reason })}
            options={[{ value: 'all', label: t('stock_movements.reason_all') }, ...journalReasons.map((reason) => ({ value: reason, label: t(`stock_exit.reasons.${reason}`) }))]}
          />
        </Field>
        <Field label={t('stock_movements.source')} width="sm">
          <Select
            size="sm"
            value={controls.source}
            onChange={(source) => change({ source })}
            options={[{ value: 'all', label: t('stock_movements.source_all') }, ...journalSources.map((source) => ({ value: source, label: t(`stock_movements.source_${source}`) }))]}
          />
        </Field>
        <Field label={t('stock_movements.sort')} width="sm">
          <Select
            size="sm"
            value={`${controls.sort}:${controls.dir}`}
            onChange={(value) => {
              const [sort, dir] = value.split(':') as [JournalControls['sort'], JournalControls['dir']];
              change({ sort, dir });
            }}
            options={journalSortFields.flatMap((field) =>
              (['desc', 'asc'] as const).map((dir) => ({ value: `${field}:${dir}`, label: t(`stock_movements.sort_${field}_${dir}`) })),
            )}
          />
        </Field>
        <HStack gap="sm" align="center">
          <Switch checked={controls.pendingDocument} onChange={(pendingDocument) => change({ pendingDocument })} label={t('stock_movements.pending_only')} testId="journal-pending" />
          <Text size="caption">{t('stock_movements.pending_only')}</Text>
        </HStack>
        <HStack gap="sm" className="tv-stock__actions">
          <Button variant="outline" size="sm" softDisabled={!canExport(days)} onClick={() => (canExport(days) ? void exportCsv() : pushToast({ message: t('stock_movements.export_needs_period'), tone: 'warning' }))} testId="journal-export">
            {t('stock_movements.export')}
          </Button>
          {canAdjust && (
            <>
              <Button variant="outline" size="sm" onClick={() => navigate({ screen: 'sorties', record: 'in' })} testId="journal-new-in">{t('stock_movements.new_in')}</Button>
              <Button size="sm" onClick={() => navigate({ screen: 'sorties', record: 'out' })} testId="journal-new-out">{t('stock_movements.new_out')}</Button>
            </>
          )}
        </HStack>
      </div>

      {journal.isError && <Callout tone="error">{refusalText([], journal.error, t, 'stock_movements.load_failed')}</Callout>}
      <div className="tv-stock__journal">
        <DataTable
          label={t('stock_movements.title')}
          fields={fields}
          rows={page?.items ?? []}
          rowKey={movementKey}
          rowTestId="journal-row"
          onOpen={(movement) => navigate({ screen: 'sorties', movementId: movement.id })}
          {...tablePrefs(columnPrefs)}
          sort={{ field: controls.sort, dir: controls.dir }}
          onSort={(sort) => change({ sort: sort.field as JournalControls['sort'], dir: sort.dir })}
          loading={!page && !journal.isError}
          empty={
            page ? (
              controls.period.preset === JOURNAL_DEFAULT_PRESET ? (
                <Text tone="muted">{t('stock_movements.empty')}</Text>
              ) : (
                <EmptyPeriodHint
                  period={controls.period}
                  action={
                    <Button variant="link" onClick={() => change({ period: presetPeriod(JOURNAL_DEFAULT_PRESET, new Date(), timeZone) })}>
                      {t('date_filter.all_time')}
                    </Button>
                  }
                />
              )
            ) : null
          }
        />
      </div>
      {page && page.total > page.limit && (
        <HStack gap="sm" align="center" justify="center">
          <Button variant="ghost" size="sm" disabled={controls.page === 0} onClick={() => setControls((current) => ({ ...current, page: current.page - 1 }))}>{t('stock_movements.previous')}</Button>
          <Text size="caption">{t('stock_movements.page', { page: controls.page + 1, pages: pageCount(page.total) })}</Text>
          <Button variant="ghost" size="sm" disabled={controls.page + 1 >= pageCount(page.total)} onClick={() => setControls((current) => ({ ...current, page: current.page + 1 }))}>{t('stock_movements.next')}</Button>
        </HStack>
      )}
    </>
  );
}
