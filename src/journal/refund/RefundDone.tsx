import { isCancellationReason, type RefundReasonCode } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Text } from '../../components';
import { formatMoney } from '../../money';
import { DrawerRow, DrawerSection } from '../drawer/drawer-parts';
import { RefundReceiptCopy } from '../drawer/RefundReceiptCopy';
import type { SaleRecord } from '../drawer/sale-record.api.ts';
import { brandOf, type FormText } from './refund-form-state.ts';
import { cardName, cashToHand, settledLegText } from './refund-legs.ts';
import type { JournalRefundReply } from './refund.api.ts';
import { RestockPrompt } from './RestockPrompt';

function summaryOf(reply: JournalRefundReply, reason: RefundReasonCode | null): FormText {
  const amount = formatMoney(reply.amount_cents);
  switch (reply.mode) {
    case 'credit_note':
      return { key: 'journal.refund_done_credit_note', values: { amount } };
    case 'tender_manual': {
      const tender = reply.settlement.legs.find((leg) => leg.method === 'tender_manual');
      return { key: 'journal.refund_done_tender', values: { amount, brand: brandOf(tender?.payment_scheme ?? null) } };
    }
    case 'card_manual':
      return isCancellationReason(reason) ? { key: 'journal.refund_done_cancelled', values: { amount } } : { key: 'journal.refund_done_card_manual', values: { amount } };
    default:
      return { key: 'journal.refund_done_cash', values: { amount } };
  }
}

/** What was recorded: the summary, the legs, the cash to hand over, the credit note, the receipt and the restock. */
interface RefundDoneProps {
  reply: JournalRefundReply;
  /** The sale as read again after the refund, with the units still to restock. */
  sale: SaleRecord;
  reason: RefundReasonCode | null;
  onClose: () => void;
}

export function RefundDone({ reply, sale, reason, onClose }: RefundDoneProps) {
  const { t } = useTranslation();
  const text = (value: FormText) => t(value.key, value.values);
  const cash = cashToHand(reply.settlement.legs);
  const restockable = sale.restock?.applies ? (sale.restock.pending.find((pending) => pending.refund_entry_id === reply.journal_entry_id)?.units ?? 0) : 0;
  return (
    <div className="tv-refund-form" data-testid="refund-done">
      <div className="tv-refund-form__body">
        <Callout tone="positive" testId="refund-done-title">
          <Text weight="semibold">{t('journal.refund_done_title')}</Text>
          <div data-testid="refund-done-summary">{text(summaryOf(reply, reason))}</div>
        </Callout>
        {reply.settlement.legs.length > 0 && (
          <DrawerSection title={t('journal.drawer_refund_legs')} testId="refund-done-legs">
            {reply.settlement.legs.map((leg, index) => (
              <DrawerRow key={index} label={text(settledLegText(leg))}>
                {formatMoney(leg.amount_cents)}
              </DrawerRow>
            ))}
          </DrawerSection>
        )}
        {reply.settlement.declined.map((part) => (
          <Callout key={part.pi_row_id} tone="warning" testId="refund-done-declined">
            {t(`journal.refund_declined_${reply.remainder_mode ?? 'credit_note'}`, { card: cardName(part.brand, part.last4), amount: formatMoney(part.amount_cents) })}
          </Callout>
        ))}
        {cash > 0 && (
          <DrawerRow label={<Text weight="semibold">{t('journal.refund_cash_to_hand')}</Text>} testId="refund-done-cash">
            <Text weight="semibold">{formatMoney(cash)}</Text>
          </DrawerRow>
        )}
        {reply.credit_note && (
          <DrawerSection title={t('journal.refund_credit_note_code')} testId="refund-done-credit-note">
            <Text mono weight="semibold">{reply.credit_note.code}</Text>
            <Text size="caption" tone="muted">
              {t('journal.refund_credit_note_hint')}
            </Text>
          </DrawerSection>
        )}
        {reply.receipt_number && <RefundReceiptCopy refundId={reply.journal_entry_id} receiptNumber={reply.receipt_number} />}
        <RestockPrompt refundEntryId={reply.journal_entry_id} units={restockable} duplicate={reason === 'duplicate_ticket'} />
      </div>
      <div className="tv-refund-form__footer">
        <Button variant="secondary" onClick={onClose} testId="refund-done-close">
          {t('journal.refund_done_close')}
        </Button>
      </div>
    </div>
  );
}
