import { CASH_DIRECTIONS, canCancelMovement, currentValues, type CashDirection, type CashMovementRecord } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, ConfirmDialog, Field, Segmented, Select, Text, pushToast } from '../../components';
import { saveDocument } from '../../documents/document.service';
import type { Field as Column } from '../../list-view/columns.ts';
import { DataTable } from '../../list-view/DataTable';
import { presetPeriod, DEFAULT_PRESETS, type PeriodPreset } from '../../list-view/period.ts';
import { PeriodPicker } from '../../list-view/PeriodPicker';
import { tablePrefs, useListPrefs } from '../../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../../money';
import { useNavigation } from '../../shell/navigation-state';
import { refusalText } from '../../errors/refusal-text.ts';
import { refreshAfterSessionChange, useSessionLookup } from '../cash.api.ts';
import { cancelCashMovement, cashMovementsCsv, useCashMovements } from './cash-movements.api.ts';
import { drawerSign, groupOf, orderedForGroups } from './movement-draft.ts';
import { nameChoices, operatorOf, terminalOf, type ChosenName, type MovementFilters } from './movement-filters.ts';
import { movementName, movementRefusalRows } from './movement-texts.ts';
import { MovementDetail } from './MovementDetail';
import { MovementForm } from './MovementForm';
import './movements.css';

const movementKey = (movement: CashMovementRecord) => movement.id;
// Every movement by default, so that the current session's and the earlier ones show together.
const PERIOD_PRESETS: readonly PeriodPreset[] = [...DEFAULT_PRESETS, 'last-30-days', 'all-time'];

/** Money in and out of the drawer outside sales: the list by session, recording, one movement, and cancelling once. */
export function MouvementsScreen() {
  const { t, i18n } = useTranslation();
  const { route, navigate } = useNavigation();
  const client = useQueryClient();
  const lookup = useSessionLookup();
  const openSessionId = lookup.state === 'open' ? lookup.session.id : null;
  const [filters, setFilters] = useState<MovementFilters>(() => ({ direction: null, period: presetPeriod('all-time', new Date(), shopTimeZone()), terminal: null, operator: null }));
  const change = (patch: Partial<MovementFilters>) => setFilters((current) => ({ ...current, ...patch }));
  const movements = useCashMovements(filters);
  const columnPrefs = useListPrefs('cash_movements');
  const [cancelling, setCancelling] = useState<CashMovementRecord | null>(null);
  // The route holds the direction itself; its word in the address is the hyphenated form.
  const recording = (CASH_DIRECTIONS as readonly unknown[]).includes(route.recording) ? (route.recording as CashDirection) : null;
  const movementId = typeof route.movementId === 'string' ? route.movementId : null;
  const home = () => navigate({ screen: 'mouvements' });

  const timeZone = shopTimeZone();
  const when = useCallback(
    (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeStyle: 'short', timeZone }).format(new Date(iso)),
    [i18n.language, timeZone],
  );
  const fields = useMemo<Column<CashMovementRecord>[]>(
    () => [
      { id: 'date', label: t('cash.col_date'), type: 'date', value: (row) => row.created_at, render: (row) => when(row.created_at), required: true, priority: 1, width: 140 },
      { id: 'direction', label: t('cash.col_direction'), type: 'status', value: (row) => row.direction, render: (row) => t(`cash.direction_${row.direction}`), defaultVisible: true, priority: 2, width: 150 },
      {
        id: 'movement',
        label: t('cash.col_movement'),
        type: 'text',
        value: (row) => movementName(row, t),
        render: (row) => (
          <span className="tv-cash-movements__name">
            {movementName(row, t)}
            {row.reversed_by_movement_id && <Badge tone="neutral">{t('cash.reversed')}</Badge>}
            {row.regularisation && <Badge tone="info">{t('cash.regularised_badge')}</Badge>}
          </span>
        ),
        required: true,
        priority: 1,
        width: 'flex',
      },
      {
        id: 'amount',
        label: t('cash.col_amount'),
        type: 'money',
        // A corrected movement shows its corrected amount: what the journal holds now.
        value: (row) => drawerSign(row) * currentValues(row).amount_cents,
        render: (row) => `${drawerSign(row) < 0 ? '−' : '+'} ${formatMoney(currentValues(row).amount_cents)}`,
        required: true,
        priority: 1,
        width: 120,
        align: 'end',
      },
      { id: 'operator', label: t('cash.col_operator'), type: 'person', value: (row) => row.operator_name, defaultVisible: true, priority: 3, width: 150 },
      { id: 'terminal', label: t('cash.col_terminal'), type: 'text', value: (row) => row.terminal_label, defaultVisible: false, priority: 3, width: 130 },
    ],
    [t, when],
  );
  const rows = useMemo(() => orderedForGroups(movements.data ?? [], openSessionId), [movements.data, openSessionId]);
  const grouping = useMemo(
    () => ({ key: (row: CashMovementRecord) => groupOf(row, openSessionId), label: (key: string) => t(key === 'current' ? 'cash.group_current' : 'cash.group_earlier') }),
    [openSessionId, t],
  );

  const exportCsv = async () => {
    try {
      const file = await cashMovementsCsv(filters);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('cash.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'cash.export_failed'), tone: 'error' });
    }
  };

  return (
    <div className="tv-cash-movements" data-testid="cash-movements">
      <div className="tv-filter-bar">
        <Field label={t('cash.direction')} composite width="md">
          <Segmented
            size="sm"
            value={filters.direction ?? 'all'}
            onChange={(value: CashDirection | 'all') => change({ direction: value === 'all' ? null : value })}
            options={(['all', 'out', 'in', 'bank_deposit'] as const).map((value) => ({ value, label: t(`cash.direction_${value}`), testId: `cash-filter-${value}` }))}
          />
        </Field>
        <Field label={t('cash.period')} composite width="sm">
          <PeriodPicker initial="all-time" presets={PERIOD_PRESETS} value={filters.period} onChange={(period) => change({ period })} />
        </Field>
        <NameFilter label={t('cash.filter_terminal')} choices={nameChoices(movements.data ?? [], terminalOf, filters.terminal)} chosen={filters.terminal} onChange={(terminal) => change({ terminal })} testId="cash-filter-terminal" />
        <NameFilter label={t('cash.filter_operator')} choices={nameChoices(movements.data ?? [], operatorOf, filters.operator)} chosen={filters.operator} onChange={(operator) => change({ operator })} testId="cash-filter-operator" />
        <div className="tv-cash-movements__actions">
          {(['out', 'in', 'bank_deposit'] as const).map((kind) => (
            <Button key={kind} size="sm" variant={kind === 'out' ? 'primary' : 'outline'} disabled={!openSessionId} onClick={() => navigate({ screen: 'mouvements', recording: kind })} testId={`cash-record-${kind}`}>
              {t(`cash.record_${kind}`)}
            </Button>
          ))}
          <Button size="sm" variant="ghost" onClick={exportCsv} testId="cash-export">
            {t('cash.export')}
          </Button>
        </div>
      </div>
      {lookup.state === 'none' && <Callout tone="info">{t('cash.no_session')}</Callout>}
      {movements.isError && <Callout tone="error">{t('cash.load_failed')}</Callout>}
      <div className="tv-cash-movements__table">
        <DataTable
          label={t('cash.title')}
          fields={fields}
          rows={rows}
          rowKey={movementKey}
          onOpen={(row) => navigate({ screen: 'mouvements', movementId: row.id })}
          {...tablePrefs(columnPrefs)}
          grouping={grouping}
          loading={movements.isPending}
          empty={<Text tone="muted">{t('cash.empty')}</Text>}
          rowActions={(row) =>
            canCancelMovement(row, openSessionId) ? (
              <Button size="sm" variant="ghost" onClick={() => setCancelling(row)} testId="cash-cancel">
                {t('cash.cancel_action')}
              </Button>
            ) : null
          }
          rowActionsWidth={110}
          rowTestId="cash-movement-row"
        />
      </div>
      {recording && openSessionId && <MovementForm direction={recording} onClose={home} />}
      {movementId && <MovementDetail movementId={movementId} openSessionId={openSessionId} onCancel={setCancelling} onClose={home} />}
      {cancelling && <CancelDialog movement={cancelling} onDone={() => { setCancelling(null); void refreshAfterSessionChange(client); }} />}
    </div>
  );
}

/** A till or an operator to narrow the list to, or all of them. */
function NameFilter({ label, choices, chosen, onChange, testId }: { label: string; choices: readonly ChosenName[]; chosen: ChosenName | null; onChange(next: ChosenName | null): void; testId: string }) {
  const { t } = useTranslation();
  return (
    <Field label={label} width="sm">
      <Select
        size="sm"
        value={chosen?.id ?? ''}
        onChange={(id) => onChange(choices.find((choice) => choice.id === id) ?? null)}
        options={[{ value: '', label: t('cash.filter_all') }, ...choices.map((choice) => ({ value: choice.id, label: choice.name }))]}
        testId={testId}
      />
    </Field>
  );
}

/** Cancelling asks first: an opposite movement is recorded, once, and both lines stay. */
function CancelDialog({ movement, onDone }: { movement: CashMovementRecord; onDone: () => void }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const confirm = async () => {
    setBusy(true);
    try {
      await cancelCashMovement(movement.id);
      pushToast({ message: t('cash.cancelled'), tone: 'positive' });
      onDone();
    } catch (error) {
      setFailure(refusalText(movementRefusalRows, error, t, 'cash.error_generic'));
      setBusy(false);
    }
  };
  return (
    <ConfirmDialog
      onClose={onDone}
      title={t('cash.cancel_confirm_title')}
      testId="cash-cancel-dialog"
      cancelLabel={t('cash.keep')}
      confirmLabel={t('cash.cancel_action')}
      onConfirm={() => void confirm()}
      tone="negative"
      busy={busy}
      confirmTestId="cash-cancel-confirm"
    >
      <Text>{t('cash.cancel_confirm_body', { amount: formatMoney(movement.amount_cents) })}</Text>
      {failure && <Callout tone="error">{failure}</Callout>}
    </ConfirmDialog>
  );
}
