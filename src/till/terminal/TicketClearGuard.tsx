import { useTranslation } from 'react-i18next';
import { Button, Dialog, Text } from '../../components';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { capturedLines } from './close-guard.ts';
import { TerminalRefundGuard } from './TerminalRefundGuard';
import { tillTerminal } from './till-terminal.ts';

const ticketCaptured = () => capturedLines(tillTicket.getState().ticket.paymentLines as readonly PaymentLine[]);

/** Clearing a ticket a terminal payment is on or under way for: refunded first, or not while it runs. */
export function TicketClearGuard({ onCleared, onKeep }: { onCleared: () => void; onKeep: () => void }) {
  const { t } = useTranslation();
  if (tillTerminal.get().pending) {
    return (
      <Dialog open onClose={onKeep} title={t('stripe.tpe_guard_title')} testId="terminal-clear-pending" footer={<Button onClick={onKeep}>{t('stripe.tpe_guard_keep')}</Button>}>
        <Text>{t('stripe.terminal_pending_blocks')}</Text>
      </Dialog>
    );
  }
  return <TerminalRefundGuard concerned={ticketCaptured()} messageKey="stripe.tpe_guard_clear" onRefunded={onCleared} onKeep={onKeep} />;
}

TicketClearGuard.applies = () => tillTerminal.get().pending !== null || ticketCaptured().length > 0;
