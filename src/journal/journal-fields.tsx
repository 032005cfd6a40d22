import type { JournalEntry } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import type { Field } from '../list-view/columns.ts';
import { formatMoney } from '../money';
import { detailLine, operationKey, registerText, sequenceTip, shortHash } from './journal-rows.ts';

const operatorName = (entry: JournalEntry) => [entry.operator_first_name, entry.operator_last_name].filter(Boolean).join(' ');

/** The journal's seven columns; `related` holds the tag of each entry related to the selected one, `arrived` the rows that just came. */
export function journalFields(
  t: TFunction,
  time: (iso: string) => string,
  byId: ReadonlyMap<string, JournalEntry>,
  related: ReadonlyMap<string, string>,
  arrived: ReadonlySet<string> = new Set(),
): Field<JournalEntry>[] {
  return [
    {
      id: 'seq',
      label: t('journal.column_seq'),
      type: 'number',
      required: true,
      priority: 1,
      defaultVisible: true,
      width: 72,
      value: (entry) => entry.sequence_number,
      render: (entry) => <span title={sequenceTip(entry, t)}>{entry.sequence_number}</span>,
    },
    { id: 'register', label: t('journal.column_register'), type: 'text', required: true, priority: 1, width: 110, value: (entry) => registerText(entry, t) },
    { id: 'date', label: t('journal.column_date'), type: 'date', priority: 1, defaultVisible: true, width: 64, value: (entry) => entry.occurred_at ?? entry.created_at, render: (entry) => time(entry.occurred_at ?? entry.created_at ?? '') },
    {
      id: 'operation',
      label: t('journal.column_operation'),
      type: 'text',
      required: true,
      priority: 1,
      width: 'flex',
      value: (entry) => t(operationKey(entry)),
      render: (entry) => {
        const original = typeof entry.payload?.sale_id === 'string' ? byId.get(entry.payload.sale_id) : undefined;
        const tag = related.get(entry.id);
        return (
          <span className={arrived.has(entry.id) ? 'tv-journal__operation tv-journal__operation--arrived' : 'tv-journal__operation'} data-arrived={arrived.has(entry.id) || undefined}>
            <span className="tv-journal__label">{t(operationKey(entry))}</span>
            <span className="tv-journal__detail">{detailLine(entry, t, entry.entry_type === 'refund' ? original : undefined)}</span>
            {tag && <span className="tv-journal__tag" data-testid="journal-related-tag">{tag}</span>}
          </span>
        );
      },
    },
    {
      id: 'amount',
      label: t('journal.column_amount'),
      type: 'money',
      priority: 1,
      defaultVisible: true,
      width: 110,
      value: (entry) => entry.amount_total_cents,
      render: (entry) => (
        <span className={entry.amount_total_cents < 0 ? 'tv-journal__amount tv-journal__amount--out' : 'tv-journal__amount'}>
          {entry.amount_total_cents < 0 ? '−' : '+'}
          {formatMoney(Math.abs(entry.amount_total_cents))}
        </span>
      ),
    },
    {
      id: 'operator',
      label: t('journal.column_operator'),
      type: 'person',
      priority: 3,
      defaultVisible: true,
      width: 140,
      value: operatorName,
      render: (entry) => (
        <span className="tv-journal__person">
          <span className="tv-journal__avatar" style={entry.operator_avatar_hue != null ? { background: `hsl(${entry.operator_avatar_hue} 55% 60%)` } : undefined} aria-hidden />
          {operatorName(entry)}
        </span>
      ),
    },
    { id: 'hash', label: t('journal.column_hash'), type: 'id', priority: 3, defaultVisible: true, width: 96, value: (entry) => shortHash(entry.entry_hash) },
  ];
}
