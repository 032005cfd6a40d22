import { maskedStoredValueCode, type JournalEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Callout, Text } from '../../components';
import { formatMoney } from '../../money';
import { registerText } from '../journal-rows.ts';
import { DrawerRow, DrawerSection, RecordLink } from './drawer-parts';
import { REFUND_ENTRY_SECTIONS } from './drawer-slots.ts';
import { withCurrentLegs } from '../corrections/refund-legs.ts';
import { RefundLegRows } from './RefundLegRows';
import { RefundReceiptCopy } from './RefundReceiptCopy';
import { refundedItems, refundLegs, refundReason, tradeInDegraded } from './refund-view.ts';
import { useSaleRecord } from './sale-record.api.ts';

/** A refund: the credit note it issued, why, what went back and how, and what is left to put back in stock. */
export function RefundEntry({ refund, entries }: { refund: JournalEntry; entries: readonly JournalEntry[] }) {
  const { t } = useTranslation();
  const original = entries.find((entry) => entry.entry_type === 'sale' && entry.id === refund.payload?.sale_id);
  const saleId = refund.sale_id ?? original?.sale_id ?? null;
  const sale = useSaleRecord(saleId).data;
  const creditNote = refund.payload?.credit_note_issued;
  const reason = refundReason(refund);
  const items = refundedItems(refund);
  const legs = refundLegs(withCurrentLegs(refund, entries));
  const restock = sale?.restock;
  const receiptNumber = refund.refund_receipt_number ?? null;
  return (
    <>
      <DrawerSection title={t('journal.drawer_refund')} testId="refund-entry">
        {creditNote?.code_last4 && (
          <DrawerRow label={t('journal.type_avoir')} testId="refund-entry-credit-note">
            {creditNote.stored_value_id ? (
              <RecordLink record={{ kind: 'stored_value', id: creditNote.stored_value_id }}>{maskedStoredValueCode('credit_note', creditNote.code_last4)}</RecordLink>
            ) : (
              maskedStoredValueCode('credit_note', creditNote.code_last4)
            )}
          </DrawerRow>
        )}
        <DrawerRow label={t('journal.drawer_source')}>{refund.initiated_by === 'platform' || refund.payload?.initiated_by === 'platform' ? t('journal.source_tarvo') : registerText(refund, t)}</DrawerRow>
        {original && (
          <DrawerRow label={t('journal.related_original_sale')}>
            <RecordLink record={{ kind: 'entry', id: original.id }}>{original.sale_receipt_number ?? `n°${original.sequence_number}`}</RecordLink>
          </DrawerRow>
        )}
        {reason && (
          <DrawerRow label={t('journal.drawer_refund_reason')} testId="refund-entry-reason">
            {t(`journal.drawer_reason_${reason.code === 'other' ? 'misc' : reason.code}`, { defaultValue: reason.code })}
            {reason.note && <Text size="caption" tone="muted">{` · ${reason.note}`}</Text>}
          </DrawerRow>
        )}
      </DrawerSection>
      <DrawerSection title={t('journal.drawer_detail')} testId="refund-entry-items">
        {(items ?? [{ name: t('journal.type_refund'), quantity: 1, amountCents: Math.abs(refund.amount_total_cents) }]).map((item, index) => (
          <DrawerRow key={index} label={`${item.quantity} × ${item.name}`}>
            {item.amountCents !== null ? formatMoney(item.amountCents) : ''}
          </DrawerRow>
        ))}
      </DrawerSection>
      {legs.length > 0 && (
        <DrawerSection title={t('journal.drawer_refund_legs')} testId="refund-entry-legs">
          <RefundLegRows legs={legs} />
        </DrawerSection>
      )}
      {tradeInDegraded(refund) && <Callout tone="warning" testId="refund-entry-trade-in-degraded">{t('journal.drawer_trade_in_degraded')}</Callout>}
      {restock?.applies && (
        <div data-testid="refund-entry-restock">
        <Text size="caption" tone="muted">
          {t(restock.pending?.some((pending) => pending.refund_entry_id === refund.id) ? 'journal.drawer_restock_pending' : 'journal.drawer_restock_done')}
        </Text>
        </div>
      )}
      {REFUND_ENTRY_SECTIONS.map((Section, index) => (
        <Section key={index} refund={refund} entries={entries} />
      ))}
      {receiptNumber && <RefundReceiptCopy refundId={refund.id} receiptNumber={receiptNumber} />}
    </>
  );
}
