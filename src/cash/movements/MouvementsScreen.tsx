import { CASH_DIRECTIONS, canCancelMovement, type CashDirection, type CashMovementRecord } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Dialog, DialogActions, Field, Segmented, Text, pushToast } from '../../components';
import { saveDocument } from '../../documents/document.service';
import type { Field as Column } from '../../list-view/columns.ts';
import { DataTable } from '../../list-view/DataTable';
import { useListPrefs } from '../../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../../money';
import { useNavigation } from '../../shell/navigation-state';
import { refusalText } from '../../errors/refusal-text.ts';
import { refreshAfterSessionChange, useSessionLookup } from '../cash.api.ts';
import { cancelCashMovement, cashMovementsCsv, useCashMovements } from './cash-movements.api.ts';
import { drawerSign, groupOf, orderedForGroups } from './movement-draft.ts';
import { movementName, movementRefusalRows } from './movement-texts.ts';
import { MovementDetail } from './MovementDetail';
import { MovementForm } from './MovementForm';
import './movements.css';

const movementKey = (movement: CashMovementRecord) => movement.id;

/** Money in and out of the drawer outside sales: the list by session, recording, one movement, and cancelling once. */
export function MouvementsScreen() {
  const { t, i18n } = useTranslation();
  const { route, navigate } = useNavigation();
  const client = useQueryClient();
  const lookup = useSessionLookup();
  const openSessionId = lookup.state === 'open' ? lookup.session.id : null;
  const [direction, setDirection] = useState<CashDirection | 'all'>('all');
  const movements = useCashMovements(direction === 'all' ? null : direction);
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
        value: (row) => drawerSign(row) * row.amount_cents,
        render: (row) => `${drawerSign(row) < 0 ? '−' : '+'} ${formatMoney(row.amount_cents)}`,
        required: true,
        priority: 1,
        width: 120,
        align: 'end',
      },
      { id: 'operator', label: t('cash.col_operator'), type: 'person', value: (row) => row.operator_name, defaultVisible: true, priority: 3, width: 150 },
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
      const file = await cashMovementsCsv(direction === 'all' ? null : direction);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('cash.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'cash.export_failed'), tone: 'error' });
    }
  };

  return (
    <div className="tv-cash-movements" data-testid="cash-movements">
      <div className="tv-cash-movements__bar">
        <Field label={t('cash.direction')} composite width="md">
          <Segmented
            size="sm"
            value={direction}
            onChange={setDirection}
            options={(['all', 'out', 'in', 'bank_deposit'] as const).map((value) => ({ value, label: t(`cash.direction_${value}`), testId: `cash-filter-${value}` }))}
          />
        </Field>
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
          prefs={columnPrefs.prefs}
          onPrefsChange={columnPrefs.setPrefs}
          onResize={(pref, released) => columnPrefs.resizePrefs(pref, released)}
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
    <Dialog
      open
      onClose={onDone}
      dismissible={!busy}
      title={t('cash.cancel_confirm_title')}
      testId="cash-cancel-dialog"
      footer={<DialogActions cancelLabel={t('cash.keep')} onCancel={onDone} confirmLabel={t('cash.cancel_action')} onConfirm={confirm} busy={busy} tone="negative" confirmTestId="cash-cancel-confirm" />}
    >
      <Text>{t('cash.cancel_confirm_body', { amount: formatMoney(movement.amount_cents) })}</Text>
      {failure && <Callout tone="error">{failure}</Callout>}
    </Dialog>
  );
}
