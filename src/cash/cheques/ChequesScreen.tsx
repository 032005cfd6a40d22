import { CHEQUE_STATUSES, type ChequeDepositRecord as ChequeDeposit, type ChequeStatus, type ListedCheque } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Drawer, Field, Segmented, Select, Text, pushToast } from '../../components';
import { saveDocument } from '../../documents/document.service';
import { refusalText } from '../../errors/refusal-text.ts';
import type { Field as Column } from '../../list-view/columns.ts';
import { DataTable } from '../../list-view/DataTable';
import { DEFAULT_PRESETS, presetPeriod, type PeriodPreset, type PeriodValue } from '../../list-view/period.ts';
import { PeriodPicker } from '../../list-view/PeriodPicker';
import { tablePrefs, useListPrefs } from '../../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../../money';
import { useNavigation } from '../../shell/navigation-state';
import { chequeRefusalKey, STATUS_TONES } from './cheque-texts.ts';
import { DepositBody, useDay, useDepositName } from './ChequeRecords';
import { chequesCsv, reverseChequeDeposit, useChequeDeposits, useCheques } from './cheques.api.ts';
import { ChequeDrawer } from './ChequeDrawer';
import { DepositDialog } from './DepositDialog';
import '../movements/movements.css';

const chequeKey = (cheque: ListedCheque) => cheque.id;
// Every cheque by default: one still to deposit may have been taken long ago.
const PERIOD_PRESETS: readonly PeriodPreset[] = [...DEFAULT_PRESETS, 'last-30-days', 'all-time'];
const depositKey = (deposit: ChequeDeposit) => deposit.id;

/** The cheques in hand and the deposit slips that took them to the bank. */
export function ChequesScreen() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const deposits = route.tab === 'deposits';
  return (
    <div className="tv-cash-movements" data-testid="cheques">
      <Segmented
        size="sm"
        label={t('cheque.title')}
        value={deposits ? 'deposits' : 'cheques'}
        onChange={(tab) => navigate({ screen: 'cheques', tab })}
        options={[
          { value: 'cheques', label: t('cheque.tab_cheques'), testId: 'cheques-tab-cheques' },
          { value: 'deposits', label: t('cheque.tab_deposits'), testId: 'cheques-tab-deposits' },
        ]}
      />
      {deposits ? <DepositList /> : <ChequeList />}
    </div>
  );
}

function ChequeList() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const [status, setStatus] = useState<ChequeStatus | 'all'>('all');
  const [period, setPeriod] = useState<PeriodValue>(() => presetPeriod('all-time', new Date(), shopTimeZone()));
  const filters = { status: status === 'all' ? null : status, period };
  const cheques = useCheques(filters);
  const prefs = useListPrefs('cheques');
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [depositing, setDepositing] = useState(false);
  const day = useDay();
  const { i18n } = useTranslation();
  // When the cheque was taken is an instant: shown on the shop's clock.
  const taken = useCallback(
    (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeZone: shopTimeZone() }).format(new Date(iso)),
    [i18n.language],
  );
  const rows = cheques.data ?? [];
  const depositable = useMemo(() => new Set(rows.filter((cheque) => cheque.deposit_block === null).map(chequeKey)), [rows]);
  const opened = typeof route.chequeId === 'string' ? rows.find((cheque) => cheque.id === route.chequeId) : undefined;
  const chosen = rows.filter((cheque) => selected.has(cheque.id) && depositable.has(cheque.id));

  const fields = useMemo<Column<ListedCheque>[]>(
    () => [
      { id: 'taken', label: t('cheque.col_taken'), type: 'date', value: (row) => row.taken_at, render: (row) => taken(row.taken_at), required: true, priority: 1, width: 110 },
      { id: 'number', label: t('cheque.col_number'), type: 'id', value: (row) => row.number, required: true, priority: 1, width: 130 },
      { id: 'drawer', label: t('cheque.col_drawer'), type: 'person', value: (row) => row.drawer_name, defaultVisible: true, priority: 2, width: 'flex' },
      { id: 'due', label: t('cheque.col_due'), type: 'date', value: (row) => row.depositable_from, render: (row) => day(row.depositable_from), defaultVisible: true, priority: 3, width: 130 },
      { id: 'amount', label: t('cheque.col_amount'), type: 'money', value: (row) => row.amount_cents, render: (row) => formatMoney(row.amount_cents), required: true, priority: 1, width: 110, align: 'end' },
      {
        id: 'status',
        label: t('cheque.col_status'),
        type: 'status',
        value: (row) => row.status,
        render: (row) => <Badge tone={STATUS_TONES[row.status]}>{t(`cheque.status_${row.status}_label`)}</Badge>,
        required: true,
        priority: 1,
        width: 140,
      },
    ],
    [t, day, taken],
  );

  const exportCsv = async () => {
    try {
      const file = await chequesCsv(filters);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('cheque.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'cheque.export_failed'), tone: 'error' });
    }
  };

  return (
    <>
      <div className="tv-filter-bar">
        <Field label={t('cheque.status')} width="sm">
          <Select
            size="sm"
            value={status}
            onChange={setStatus}
            options={[{ value: 'all' as const, label: t('cheque.status_all') }, ...CHEQUE_STATUSES.map((value) => ({ value, label: t(`cheque.status_${value}_label`) }))]}
            testId="cheques-status"
          />
        </Field>
        <Field label={t('cheque.period')} composite width="sm">
          <PeriodPicker initial="all-time" presets={PERIOD_PRESETS} value={period} onChange={setPeriod} />
        </Field>
        <div className="tv-cash-movements__actions">
          <Button size="sm" variant="ghost" onClick={exportCsv} testId="cheques-export">
            {t('cheque.export')}
          </Button>
        </div>
      </div>
      {cheques.isError && <Callout tone="error">{t('cheque.load_failed')}</Callout>}
      <div className="tv-cash-movements__table">
        <DataTable
          label={t('cheque.title')}
          fields={fields}
          rows={rows}
          rowKey={chequeKey}
          onOpen={(row) => navigate({ screen: 'cheques', tab: 'cheques', act: 'complete', chequeId: row.id })}
          {...tablePrefs(prefs)}
          selection={{ selected, onChange: setSelected, isSelectable: (id) => depositable.has(id) }}
          bulkActions={
            <Button size="sm" onClick={() => setDepositing(true)} disabled={chosen.length === 0} testId="cheques-deposit">
              {t('cheque.deposit_selected', { count: chosen.length })}
            </Button>
          }
          loading={cheques.isPending}
          empty={<Text tone="muted">{t('cheque.empty')}</Text>}
          rowTestId="cheque-row"
        />
      </div>
      {opened && <ChequeDrawer key={opened.id} cheque={opened} onClose={() => navigate({ screen: 'cheques', tab: 'cheques' })} />}
      {depositing && (
        <DepositDialog
          cheques={chosen}
          onClose={(done) => {
            setDepositing(false);
            if (done) setSelected(new Set());
          }}
        />
      )}
    </>
  );
}

function DepositList() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const depositId = typeof route.depositId === 'string' ? route.depositId : null;
  const depositName = useDepositName();
  const [title, setTitle] = useState<string | null>(null);
  const client = useQueryClient();
  const deposits = useChequeDeposits();
  const day = useDay();
  const [busy, setBusy] = useState(false);
  const reverse = async (deposit: ChequeDeposit) => {
    setBusy(true);
    try {
      await reverseChequeDeposit(deposit.id);
      pushToast({ message: t('cheque.reverse_done'), tone: 'positive' });
      await client.invalidateQueries({ queryKey: ['cheques'] });
    } catch (error) {
      pushToast({ message: t(chequeRefusalKey(error)), tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  const fields = useMemo<Column<ChequeDeposit>[]>(
    () => [
      { id: 'deposited_on', label: t('cheque.col_deposited_on'), type: 'date', value: (row) => row.deposited_on, render: (row) => day(row.deposited_on), required: true, priority: 1, width: 130 },
      { id: 'count', label: t('cheque.col_count'), type: 'number', value: (row) => row.cheque_count, required: true, priority: 1, width: 100 },
      { id: 'total', label: t('cheque.col_total'), type: 'money', value: (row) => row.total_cents, render: (row) => formatMoney(row.total_cents), required: true, priority: 1, width: 120, align: 'end' },
      {
        id: 'status',
        label: t('cheque.col_status'),
        type: 'status',
        value: (row) => row.reversed_at,
        render: (row) => (row.reversed_at ? <Badge tone="neutral">{t('cheque.reversed')}</Badge> : null),
        defaultVisible: true,
        priority: 2,
        width: 'flex',
      },
    ],
    [t, day],
  );
  return (
    <div className="tv-cash-movements__table">
      <DataTable
        label={t('cheque.tab_deposits')}
        fields={fields}
        rows={deposits.data ?? []}
        rowKey={depositKey}
        onOpen={(row) => navigate({ screen: 'cheques', tab: 'deposits', depositId: row.id })}
        prefs={null}
        loading={deposits.isPending}
        empty={<Text tone="muted">{t('cheque.empty_deposits')}</Text>}
        rowActions={(row) =>
          row.reversed_at ? null : (
            <Button size="sm" variant="ghost" disabled={busy} onClick={() => void reverse(row)} testId="cheque-deposit-reverse">
              {t('cheque.reverse_deposit')}
            </Button>
          )
        }
        rowActionsWidth={170}
        rowTestId="cheque-deposit-row"
      />
      {depositId && (
        <Drawer open onClose={() => navigate({ screen: 'cheques', tab: 'deposits' })} title={title ?? t('cheque.deposit_title')} testId="cheque-deposit-drawer">
          <DepositBody key={depositId} id={depositId} onLoaded={(deposit) => setTitle(depositName(deposit))} />
        </Drawer>
      )}
    </div>
  );
}
