import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text, VStack } from '../../components';
import { formatMoney } from '../../money';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { refundCardPayment } from './card-payments.api.ts';
import { refundLines } from './close-guard.ts';

interface TerminalRefundGuardProps {
  /** The captured lines that must be refunded before the action. */
  concerned: readonly PaymentLine[];
  /** `stripe.tpe_guard_close` for the panel or a line, `stripe.tpe_guard_clear` for the ticket. */
  messageKey: string;
  /** Runs once every concerned line is refunded. */
  onRefunded: () => void;
  onKeep: () => void;
}

/** Asks before a captured terminal payment leaves the ticket; refunding stops at the first failure. */
export function TerminalRefundGuard({ concerned, messageKey, onRefunded, onKeep }: TerminalRefundGuardProps) {
  const { t } = useTranslation();
  const [refunding, setRefunding] = useState(false);
  const [failed, setFailed] = useState(false);
  const amount = concerned.reduce((sum, line) => sum + line.amountCents, 0);

  const refund = async () => {
    setRefunding(true);
    setFailed(false);
    const lines = tillTicket.getState().ticket.paymentLines as readonly PaymentLine[];
    const run = await refundLines(lines, concerned.filter((line) => lines.some((kept) => kept.id === line.id)), refundCardPayment);
    tillTicket.setPaymentLines(run.lines);
    setRefunding(false);
    if (run.failed) setFailed(true);
    else onRefunded();
  };

  return (
    <Dialog
      open
      onClose={onKeep}
      title={t('stripe.tpe_guard_title')}
      testId="terminal-guard"
      footer={
        <HStack gap="sm">
          <Button variant="secondary" onClick={onKeep} disabled={refunding} testId="terminal-guard-keep">
            {t('stripe.tpe_guard_keep')}
          </Button>
          <Button tone="negative" onClick={() => void refund()} disabled={refunding} testId="terminal-guard-refund">
            {t('stripe.tpe_guard_refund')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="sm">
        <Text>{t(messageKey, { amount: formatMoney(amount) })}</Text>
        {failed && (
          <Callout tone="error" testId="terminal-guard-failed">
            {t('stripe.tpe_refund_failed')}
          </Callout>
        )}
      </VStack>
    </Dialog>
  );
}
