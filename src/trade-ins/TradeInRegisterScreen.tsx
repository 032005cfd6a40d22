import { TRADE_IN_REGISTER_SORTS, type TradeInRegisterEntry, type TradeInRegisterSort } from '@tarvo/caisse-core';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Select, Switch, Text, TextInput, pushToast } from '../components';
import { downloadFromUrl } from '../documents/document.service';
import type { Field as Column } from '../list-view/columns.ts';
import { DataTable } from '../list-view/DataTable';
import { PeriodPicker } from '../list-view/PeriodPicker';
import { startingPeriod, type PeriodValue } from '../list-view/period.ts';
import { tablePrefs, useListPrefs } from '../list-view/use-list-prefs.ts';
import { formatMoney, shopTimeZone } from '../money';
import { useRecordPanels } from '../shell/record-panels';
import { RegisterEntryDialog } from './RegisterEntryDialog';
import { registerExport, useTradeInRegister, type RegisterFilter } from './trade-in-register.api.ts';
import './trade-in-register.css';

const SCOPE = 'trade-in-register';
const entryKey = (entry: TradeInRegisterEntry) => entry.id;
const isSort = (field: string): field is TradeInRegisterSort => (TRADE_IN_REGISTER_SORTS as readonly string[]).includes(field);

/** The register of objects bought back: the period's entries, found and sorted, and its files. */
export function TradeInRegisterScreen() {
  const { t, i18n } = useTranslation();
  const timeZone = shopTimeZone();
  const [period, setPeriod] = useState<PeriodValue>(() => startingPeriod(SCOPE, 'this-month', new Date(), timeZone));
  const [q, setQ] = useState('');
  const [unsigned, setUnsigned] = useState(false);
  const [sort, setSort] = useState<{ sort: TradeInRegisterSort; dir: 'asc' | 'desc' }>({ sort: 'no', dir: 'desc' });
  const filter: RegisterFilter = { fromDay: period.from, toDay: period.to, unsigned, q, ...sort };
  const register = useTradeInRegister(filter);
  const prefs = useListPrefs('trade_in_register');
  const rows = useMemo(() => register.data?.pages.flatMap((page) => page.entries) ?? [], [register.data]);
  const [opened, setOpened] = useState<TradeInRegisterEntry | null>(null);
  const panels = useRecordPanels();
  // The sale that took the object in opens over the register once this build shows sales in a panel.
  const openSale = opened && panels.canOpen('sale') ? () => panels.open({ kind: 'sale', id: opened.sale.id }) : null;

  const fields = useMemo<Column<TradeInRegisterEntry>[]>(() => {
    const day = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeZone });
    const object = (entry: TradeInRegisterEntry) =>
      [t(`caisse.trade_in.kinds.${entry.object.kind}`), entry.object.brand, entry.object.model, entry.object.serial_number ?? entry.object.fnuci_number].filter(Boolean).join(' · ');
    return [
      { id: 'no', sortable: true, label: t('trade_in_register.col_no'), type: 'number', value: (row) => row.no, required: true, priority: 1, width: 70 },
      { id: 'date', sortable: true, label: t('trade_in_register.col_date'), type: 'date', value: (row) => row.date, render: (row) => day.format(new Date(row.date)), required: true, priority: 1, width: 110 },
      { id: 'object', sortable: true, label: t('trade_in_register.col_object'), type: 'text', value: object, required: true, priority: 1, width: 'flex' },
      {
        id: 'seller',
        sortable: true,
        label: t('trade_in_register.col_seller'),
        type: 'person',
        value: (row) => (row.seller.identity_erased ? t('trade_in_register.identity_erased') : (row.seller.name ?? '')),
        required: true,
        priority: 1,
        width: 170,
      },
      { id: 'value', sortable: true, label: t('trade_in_register.col_value'), type: 'money', value: (row) => row.value_cents, render: (row) => formatMoney(row.value_cents), required: true, priority: 1, width: 110, align: 'end' },
      { id: 'sale', sortable: true, label: t('trade_in_register.col_sale'), type: 'text', value: (row) => row.sale.receipt_number, defaultVisible: true, priority: 3, width: 110 },
      { id: 'attestation', sortable: true, label: t('trade_in_register.col_attestation'), type: 'status', value: (row) => row.attestation, render: (row) => t(`trade_in_register.attestation_${row.attestation}`), defaultVisible: true, priority: 3, width: 120 },
    ];
  }, [t, i18n.language, timeZone]);

  const download = async (format: 'csv' | 'pdf') => {
    try {
      const file = await registerExport(filter, format);
      await downloadFromUrl(file.url, file.file_name);
      pushToast({ message: t('trade_in_register.export_done', { name: file.file_name }), tone: 'positive' });
    } catch {
      pushToast({ message: t('trade_in_register.export_failed'), tone: 'error' });
    }
  };

  return (
    <div className="tv-trade-in-register" data-testid="trade-in-register">
      <div className="tv-trade-in-register__bar">
        <PeriodPicker scope={SCOPE} initial="this-month" value={period} onChange={setPeriod} />
        <Field label={t('trade_in_register.search')} width="md">
          <TextInput value={q} onChange={setQ} maxLength={120} size="sm" testId="trade-in-register-search" />
        </Field>
        <Field label={t('trade_in_register.unsigned_only')} width="sm">
          <Switch checked={unsigned} onChange={setUnsigned} testId="trade-in-register-unsigned" />
        </Field>
        <Field label={t('trade_in_register.sort')} width="sm">
          <Select
            size="sm"
            value={`${sort.sort}:${sort.dir}`}
            onChange={(value) => {
              const [by, dir] = value.split(':') as [TradeInRegisterSort, 'asc' | 'desc'];
              setSort({ sort: by, dir });
            }}
            options={TRADE_IN_REGISTER_SORTS.flatMap((by) =>
              (['desc', 'asc'] as const).map((dir) => ({ value: `${by}:${dir}`, label: t(`trade_in_register.sort_${dir}`, { column: t(`trade_in_register.col_${by}`) }) })),
            )}
            testId="trade-in-register-sort"
          />
        </Field>
        <div className="tv-trade-in-register__actions">
          <Button size="sm" variant="outline" onClick={() => void download('csv')} testId="trade-in-register-csv">
            {t('trade_in_register.export_csv')}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => void download('pdf')} testId="trade-in-register-pdf">
            {t('trade_in_register.export_pdf')}
          </Button>
        </div>
      </div>
      {register.isError && <Callout tone="error">{t('trade_in_register.load_failed')}</Callout>}
      <div className="tv-trade-in-register__table">
        <DataTable
          label={t('trade_in_register.title')}
          fields={fields}
          rows={rows}
          rowKey={entryKey}
          onOpen={setOpened}
          {...tablePrefs(prefs)}
          sort={{ field: sort.sort, dir: sort.dir }}
          onSort={(next) => isSort(next.field) && setSort({ sort: next.field, dir: next.dir })}
          loading={register.isPending}
          empty={<Text tone="muted">{t('trade_in_register.empty')}</Text>}
          rowTestId="trade-in-register-row"
        />
      </div>
      {opened && <RegisterEntryDialog row={opened} fields={fields} onOpenSale={openSale} onClose={() => setOpened(null)} />}
      {register.hasNextPage && (
        <Button variant="link" onClick={() => void register.fetchNextPage()} disabled={register.isFetchingNextPage} testId="trade-in-register-more">
          {t('trade_in_register.more')}
        </Button>
      )}
    </div>
  );
}
