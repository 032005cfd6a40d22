import { useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Text } from '../../components';
import { formatMoney } from '../../money';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { ReturnDoneSale } from './ReturnDoneSale.tsx';
import { ReturnDoneTradeIns } from './ReturnDoneTradeIns.tsx';
import { useTillKeys } from '../keys/use-till-keys.ts';
import { ReturnReceipts } from './ReturnReceipts';
import { displayReturnDone, useReturnDisplay } from './use-return-display.ts';
import { recordedReturn } from './use-return-recording.ts';

/** Whether a recorded return is on show at the till. */
export const useRecordedReturn = () => useSyncExternalStore(recordedReturn.subscribe, recordedReturn.get);

/** What the return recorded: the refund and how it went back, and the exchange's new sale. */
export function ReturnDone({ ticket, priced }: { ticket: TicketState; priced: PricedTicket }) {
  const { t } = useTranslation();
  const done = useRecordedReturn();
  const [at] = useState(() => Date.now());
  useReturnDisplay(ticket, priced, null, done && displayReturnDone(done, at));
  useTillKeys(done ? { Escape: () => recordedReturn.set(null) } : null);
  if (!done) return null;
  const { refund, sale, settlement } = done;
  return (
    <div className="tv-pay tv-pay--stack" data-testid="return-done">
      <Text weight="semibold">{t('return.done_title', { receipt: done.refund_receipt_number })}</Text>
      <Text>{t('return.done_refund', { amount: formatMoney(refund.amount_cents), mode: t(`return.mode_${refund.mode}`, { brand: '' }) })}</Text>
      {refund.credit_note && (
        <span data-testid="return-done-credit-note">
          <Text>{t('return.done_credit_note', { code: refund.credit_note.code, amount: formatMoney(settlement.leftover_cents) })}</Text>
        </span>
      )}
      {settlement.cash_out_cents > 0 && <Text>{t('return.done_cash_out', { amount: formatMoney(settlement.cash_out_cents) })}</Text>}
      <ReturnDoneTradeIns settlement={refund.settlement} />
      {sale && <ReturnDoneSale sale={sale} changeCents={done.changeCents} />}
      {!sale && done.state === 'refund_only' && <Text tone="warning">{t('return.done_without_exchange')}</Text>}
      <ReturnReceipts done={done} />
      <Button onClick={() => recordedReturn.set(null)} testId="return-done-close">
        {t('caisse.new_sale')}
      </Button>
    </div>
  );
}
