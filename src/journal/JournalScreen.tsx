import { matchesJournalFilter, type JournalEntry } from '@tarvo/caisse-core';
import { lazy, Suspense, useMemo, useRef, useState, type ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { targetRoute } from '../closures/closure-route.ts';
import { DailyClosurePanel } from '../closures/DailyClosurePanel';
import { Badge, Button, Callout, Field, HStack, Segmented, Select, Text, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { refusalText } from '../errors/refusal-text.ts';
import { DataTable } from '../list-view/DataTable';
import { periodBounds, presetLabelKey, startingPeriod, type PeriodMemoryScope, type PeriodValue } from '../list-view/period.ts';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { tablePrefs, useListPrefs, viewColumns } from '../list-view/use-list-prefs.ts';
import { useListViews } from '../list-view/use-list-views.ts';
import { useQueryInAddress } from '../list-view/use-query-in-address.ts';
import { ViewTabs } from '../list-view/ViewTabs';
import type { ListQuery, SystemView } from '../list-view/views.ts';
import { shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { usePaymentTenders } from '../services/payment-tenders.service.ts';
import { useNavigation } from '../shell/navigation-state';
import { useArrivals } from './arrivals.ts';
import { useChainIntact } from './chain-verdict.ts';
import { ChoiceSet } from './ChoiceSet';
import { journalFields } from './journal-fields.tsx';
import { journalDayGrouping } from './journal-grouping.ts';
import { methodChoices, methodText, operatorOptions, registerOptions, type NameMemory } from './journal-options.ts';
import { activeFilterCount, JOURNAL_DEFAULT_PRESET, JOURNAL_MEMORY_KEYS, journalFiltersOf, journalQuery, noJournalFilters, predicateFilter, type JournalFilterState } from './journal-query.ts';
import { inPeriod, isTruncated, methodKey, relatedEntries, rowTarget, TRUNCATION_LIMIT } from './journal-rows.ts';
import { journalCsv, useJournalEntries } from './journal.api.ts';
import { JournalEmpty } from './JournalEmpty';
import { RecordDrawer } from './drawer/RecordDrawer';
import { TrainingJournalsPanel } from '../training-journal/TrainingJournalsPanel';
import { useLinkedSelection } from './use-linked-selection.ts';
import { useRecentSale } from './use-recent-sale.ts';
import './journal.css';

const PERIOD_SCOPE: PeriodMemoryScope = 'journal';
// The default period is left out of the address; a view names it.
// The filters a copied link or a saved view carries in the address.
const JOURNAL_ADDRESS_KEYS = ['channel', 'kind', 'method', 'operator', 'register', 'period', 'from', 'to'];
const VIEW_BINDING = { memoryKeys: JOURNAL_MEMORY_KEYS, normalise: (query: ListQuery) => ({ period: JOURNAL_DEFAULT_PRESET, ...query }) };
const KINDS = ['sale', 'refund', 'avoir', 'correction', 'session_open', 'session_close', 'cash_movement', 'closure', 'tarvo'] as const;
const CHANNELS = ['all', 'counter', 'online'] as const;
const entryKey = (entry: JournalEntry) => entry.id;

// The verification panel of the rail comes with its own module; until it is part of the build the rail holds nothing there.
const verificationModules = import.meta.glob<{ VerificationPanel: ComponentType }>('./verification/VerificationPanel.tsx');
const loadVerification = Object.values(verificationModules)[0];
const VerificationPanel = loadVerification ? lazy(() => loadVerification().then((module) => ({ default: module.VerificationPanel }))) : null;

/** The sealed journal of the shop: a period's entries, filtered here, with their export and the entries a link names. */
export function JournalScreen() {
  const { t, i18n } = useTranslation();
  const { route, query, navigate } = useNavigation();
  const permissions = usePermissions();
  const timeZone = shopTimeZone();
  const [filters, setFilters] = useState<JournalFilterState>(() => {
    const read = journalFiltersOf(query, new Date(), timeZone);
    return query.period ? read : { ...read, range: startingPeriod(PERIOD_SCOPE, JOURNAL_DEFAULT_PRESET, new Date(), timeZone) };
  });
  const bounds = periodBounds(filters.range, timeZone);
  const period = { from: (bounds?.from ?? new Date('2000-01-01T00:00:00Z')).toISOString(), to: (bounds?.to ?? new Date('9999-12-31T23:59:59.999Z')).toISOString() };
  const journal = useJournalEntries(period);
  const entries = journal.data ?? [];
  const tenders = usePaymentTenders().data?.tenders ?? [];

  const change = (patch: Partial<JournalFilterState>) => setFilters((current) => ({ ...current, ...patch }));
  const ownQuery = journalQuery(filters);
  useQueryInAddress(JOURNAL_ADDRESS_KEYS, ownQuery);

  const visible = useMemo(() => {
    const filter = predicateFilter(filters);
    return entries.filter((entry) => inPeriod(entry, bounds) && matchesJournalFilter(entry, filter));
  }, [entries, filters, bounds?.from.getTime(), bounds?.to.getTime()]);

  const widen = (range: PeriodValue) => change({ range });
  const linked = useLinkedSelection(route, entries, filters.range, widen);
  const selected = linked.entry;
  useRecentSale(linked.sale);
  const related = useMemo(() => (selected ? relatedEntries(selected, entries, t) : new Map<string, string>()), [selected, entries, t]);
  const arrived = useArrivals(useMemo(() => visible.map(entryKey), [visible]));

  const when = useMemo(() => new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit', timeZone }), [i18n.language, timeZone]);
  const grouping = useMemo(() => journalDayGrouping(i18n.language, timeZone), [i18n.language, timeZone]);
  const byId = useMemo(() => new Map(entries.map((entry) => [entry.id, entry])), [entries]);
  const fields = useMemo(() => journalFields(t, (iso) => when.format(new Date(iso)), byId, related, arrived), [t, when, byId, related, arrived]);
  const columnPrefs = useListPrefs('journal');
  const systemViews = useMemo<SystemView[]>(
    () => (['today', 'yesterday', 'this-week', 'this-month'] as const).map((preset) => ({ id: preset, label: t(presetLabelKey(preset)), query: { period: preset } })),
    [t],
  );
  const views = useListViews({
    listId: 'journal',
    systemViews,
    query: ownQuery,
    ...viewColumns(fields, columnPrefs),
    applyQuery: (viewQuery: ListQuery) => setFilters(journalFiltersOf(viewQuery, new Date(), timeZone)),
    binding: VIEW_BINDING,
  });

  const operatorMemory = useRef<NameMemory>(new Map()).current;
  const registerMemory = useRef<NameMemory>(new Map()).current;
  const operators = operatorOptions(entries, filters.operatorId, operatorMemory, t('journal.operator_fallback'), i18n.language);
  const registers = registerOptions(entries, filters.registerId, registerMemory, t('journal.register_fallback'), i18n.language);
  const methods = methodChoices(entries, filters.methods, tenders);
  const activeCount = activeFilterCount(filters);
  const chainIntact = useChainIntact();

  const exportCsv = async () => {
    try {
      const file = await journalCsv(period, filters);
      await saveDocument(file.blob, file.name);
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'journal.export_failed'), tone: 'error' });
    }
  };
  const open = (entry: JournalEntry) => navigate({ screen: 'journal', ...rowTarget(entry) });

  return (
    <div className="tv-journal" data-testid="journal">
      <div className="tv-journal__main">
        <ViewTabs views={views} />
        <div className="tv-filter-bar">
          <Field label={t('journal.channel')} composite width="sm">
            <Segmented size="sm" value={filters.channel} onChange={(channel) => change({ channel })} options={CHANNELS.map((channel) => ({ value: channel, label: t(`journal.channel_${channel}`), testId: `journal-channel-${channel}` }))} />
          </Field>
          <Field label={t('date_filter.title')} composite width="sm">
            <PeriodPicker scope={PERIOD_SCOPE} initial={JOURNAL_DEFAULT_PRESET} value={filters.range} onChange={(range) => change({ range })} />
          </Field>
          <Field label={t('journal.kind')} composite width="sm">
            <ChoiceSet label={t('journal.kind')} allLabel={t('journal.kind_all')} choices={KINDS.map((kind) => ({ value: kind, label: t(`journal.kind_${kind}`) }))} chosen={filters.kinds} onChange={(kinds) => change({ kinds: kinds as JournalFilterState['kinds'] })} testId="journal-kinds" />
          </Field>
          <Field label={t('journal.method')} composite width="sm">
            <ChoiceSet label={t('journal.method')} allLabel={t('journal.method_all')} choices={methods.map((value) => ({ value, label: methodText(value, t) }))} chosen={filters.methods} onChange={(chosen) => change({ methods: chosen })} testId="journal-methods" />
          </Field>
          {(operators.length >= 2 || filters.operatorId) && (
            <Field label={t('journal.operator')} width="sm">
              <Select size="sm" value={filters.operatorId} onChange={(operatorId) => change({ operatorId })} options={[{ value: '', label: t('journal.operator_all') }, ...operators]} testId="journal-operator" />
            </Field>
          )}
          {(registers.length >= 2 || filters.registerId) && (
            <Field label={t('journal.register')} width="sm">
              <Select size="sm" value={filters.registerId} onChange={(registerId) => change({ registerId })} options={[{ value: '', label: t('journal.register_all') }, ...registers]} testId="journal-register" />
            </Field>
          )}
          <HStack gap="sm" align="center" className="tv-journal__actions">
            {activeCount > 0 && (
              <Button variant="ghost" size="sm" onClick={() => setFilters((current) => noJournalFilters(current.range))} testId="journal-reset">
                {t('journal.reset_filters', { count: activeCount })}
              </Button>
            )}
            {permissions.has('can_export_journal') && (
              <Button
                variant="outline"
                size="sm"
                disabled={journal.isFetching && !journal.data}
                softDisabled={visible.length === 0}
                onClick={() => (visible.length === 0 ? pushToast({ message: t('journal.nothing_to_export'), tone: 'warning' }) : void exportCsv())}
                testId="journal-export"
              >
                {t('journal.export')}
              </Button>
            )}
          </HStack>
        </div>
        <HStack gap="sm" align="center">
          <Badge testId="journal-count">{t('journal.entries_count', { count: visible.length })}</Badge>
          {chainIntact && <Badge tone="success" testId="journal-chain-ok">{t('journal.chain_ok')}</Badge>}
        </HStack>
        {isTruncated(entries) && <Callout tone="warning">{t('journal.period_truncated', { limit: TRUNCATION_LIMIT })}</Callout>}
        {linked.otherShop && <Callout tone="info" testId="journal-other-shop">{t('journal.sale_other_shop')}</Callout>}
        {journal.isError ? (
          <Callout tone="error">{refusalText([], journal.error, t, 'journal.load_failed')}</Callout>
        ) : (
          <div className="tv-list-table">
            <DataTable
              label={t('journal.title')}
              fields={fields}
              rows={visible}
              rowKey={entryKey}
              rowTestId="journal-row"
              onOpen={open}
              {...tablePrefs(columnPrefs)}
              grouping={grouping}
              loading={!journal.data}
              empty={<JournalEmpty periodEmpty={entries.length === 0} activeCount={activeCount} onReset={() => setFilters((current) => noJournalFilters(current.range))} />}
            />
          </div>
        )}
      </div>
      <aside className="tv-journal__rail" aria-label={t('journal.rail')}>
        {permissions.has('can_close_z') && <DailyClosurePanel onOpenReport={(target) => navigate(targetRoute(target))} onOpenAll={() => navigate({ screen: 'clotures' })} />}
        {VerificationPanel && (
          <Suspense fallback={null}>
            <VerificationPanel />
          </Suspense>
        )}
        <TrainingJournalsPanel />
      </aside>
      {!linked.missing && (route.saleId || route.entryId) && <RecordDrawer route={route} entry={selected ?? linked.fetchedEntry} entries={entries} onClose={() => navigate({ screen: 'journal' })} />}
    </div>
  );
}

