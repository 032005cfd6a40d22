import { journalSortFields, type MovementDirection } from '@tarvo/caisse-core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Field, HStack, Segmented, Select, Spinner, Switch, Text, TextInput, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { formatMoney, shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useNavigation } from '../shell/navigation-state';
import { canExport, changeControls, defaultControls, journalFilterOf, journalReasons, journalSources, movementReasonText, pageCount, type JournalControls } from './journal.logic.ts';
import { DayField } from './DayField';
import { MovementDrawer } from './MovementDrawer';
import { refusalText } from './stock-errors.ts';
import { journalCsv, useStockJournal } from './stock.api.ts';
import { StockAdjustDrawer } from './StockAdjustDrawer';
import { SummaryPanel } from './SummaryPanel';
import './stock.css';

const SEARCH_DEBOUNCE_MS = 250;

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
    <div className="tv-stock" data-testid="stock-journal">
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

/** The journal: filters, sort, pages and the export of the chosen period. */
function JournalView({ search, day }: { search?: string; day?: string }) {
  const { t, i18n } = useTranslation();
  const canAdjust = usePermissions().has('can_adjust_stock');
  const { navigate } = useNavigation();
  const [controls, setControls] = useState<JournalControls>(() => defaultControls({ search, day }));
  const [typed, setTyped] = useState(controls.search);
  const timeZone = shopTimeZone();
  const journal = useStockJournal(journalFilterOf(controls, timeZone));
  const change = (patch: Parameters<typeof changeControls>[1]) => setControls((current) => changeControls(current, patch));

  useEffect(() => {
    if (typed === controls.search) return;
    const timer = setTimeout(() => change({ search: typed }), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, controls.search]);

  const exportCsv = async () => {
    try {
      const file = await journalCsv(journalFilterOf(controls, timeZone));
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stock_movements.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stock_movements.export_failed'), tone: 'error' });
    }
  };
  // The shop's hours, wherever the till's clock is set.
  const when = (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeStyle: 'short', timeZone }).format(new Date(iso));
  const page = journal.data;

  return (
    <>
      <div className="tv-stock__bar">
        <Field label={t('stock_movements.search')} width="md">
          <TextInput value={typed} onChange={setTyped} placeholder={t('stock_movements.search_placeholder')} testId="journal-search" />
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
        <Field label={t('stock_movements.from')} width="xs">
          <DayField value={controls.fromDay} onChange={(fromDay) => change({ fromDay })} testId="journal-from" />
        </Field>
        <Field label={t('stock_movements.to')} width="xs">
          <DayField value={controls.toDay} onChange={(toDay) => change({ toDay })} testId="journal-to" />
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
          <Button variant="outline" size="sm" softDisabled={!canExport(controls)} onClick={() => (canExport(controls) ? void exportCsv() : pushToast({ message: t('stock_movements.export_needs_period'), tone: 'warning' }))} testId="journal-export">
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
      {!page && !journal.isError && <Spinner />}
      {page && page.items.length === 0 && <Text tone="muted">{t('stock_movements.empty')}</Text>}
      {page && page.items.length > 0 && (
        <table className="tv-stock__table" data-testid="journal-table">
          <thead>
            <tr>
              <th>{t('stock_movements.col_date')}</th>
              <th>{t('stock_movements.col_article')}</th>
              <th>{t('stock_movements.col_reason')}</th>
              <th className="tv-stock__number">{t('stock_movements.col_quantity')}</th>
              <th className="tv-stock__number">{t('stock_movements.col_stock_after')}</th>
              <th className="tv-stock__number">{t('stock_movements.col_value')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {page.items.map((movement) => (
              <tr key={movement.id} onClick={() => navigate({ screen: 'sorties', movementId: movement.id })} data-testid="journal-row" tabIndex={0} onKeyDown={(event) => event.key === 'Enter' && navigate({ screen: 'sorties', movementId: movement.id })}>
                <td>{when(movement.created_at)}</td>
                <td>{movement.variant_label ? `${movement.product_name} - ${movement.variant_label}` : movement.product_name}</td>
                <td>
                  <ReasonCell movement={movement} />
                </td>
                <td className={`tv-stock__number tv-stock__delta--${movement.direction}`}>{movement.quantity_delta > 0 ? `+${movement.quantity_delta}` : movement.quantity_delta}</td>
                <td className="tv-stock__number">{movement.stock_after}</td>
                <td className="tv-stock__number">{movement.value_cents ? formatMoney(Math.abs(movement.value_cents)) : ''}</td>
                <td>
                  {movement.pending_document && <Badge tone="warning" dot>{t('stock_movements.pending_document')}</Badge>}
                  {movement.reversed_by_id && <Badge>{t('stock_movement.was_reversed')}</Badge>}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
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

function ReasonCell({ movement }: { movement: Parameters<typeof movementReasonText>[0] }) {
  const { t } = useTranslation();
  const { reason, detail } = movementReasonText(movement, t);
  return (
    <>
      {reason}
      {detail && <Text tone="muted" size="caption"> · {detail}</Text>}
    </>
  );
}
