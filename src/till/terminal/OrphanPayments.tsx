import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Text } from '../../components';
import { formatMoney } from '../../money';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { refundCardPayment, type OrphanCardPayment } from './card-payments.api.ts';
import { cardErrorKey } from './card-errors.ts';
import { terminalLineOf, tillTerminal, useTillTerminal } from './till-terminal.ts';

export const cardText = (payment: { card_brand: string | null; card_last4: string | null }, t: (key: string, values?: Record<string, string>) => string) =>
  payment.card_last4 ? t('stripe.terminal_line', { brand: payment.card_brand ?? '', last4: payment.card_last4 }) : '';

/** Captured payments no sale took, not already on this ticket: each is attached to the ticket or refunded. */
export function OrphanPayments({ lines }: { lines: readonly PaymentLine[] }) {
  const { t } = useTranslation();
  const { orphans } = useTillTerminal();
  const [working, setWorking] = useState<string | null>(null);
  const onTicket = new Set(lines.map((line) => line.stripePaymentIntentId));
  const shown = orphans.filter((orphan) => !onTicket.has(orphan.payment_intent_id));
  if (shown.length === 0) return null;

  const attach = (orphan: OrphanCardPayment) => tillTicket.setPaymentLines([...lines, terminalLineOf(orphan)]);
  const refund = async (orphan: OrphanCardPayment) => {
    setWorking(orphan.payment_intent_id);
    try {
      await refundCardPayment(orphan.payment_intent_id);
      tillTerminal.dropOrphan(orphan.payment_intent_id);
    } catch (error) {
      tillTerminal.say(cardErrorKey(error) === 'stripe.pay_error_generic' ? 'stripe.tpe_refund_failed' : cardErrorKey(error));
    } finally {
      setWorking(null);
    }
  };

  return (
    <Callout tone="warning" testId="terminal-orphans">
      <Text weight="semibold">{t('stripe.orphans_count', { count: shown.length })}</Text>
      <ul className="tv-pay__orphans">
        {shown.map((orphan) => {
          const refunding = orphan.status === 'refunding' || working === orphan.payment_intent_id;
          return (
            <li key={orphan.payment_intent_id} data-testid="terminal-orphan">
              <HStack gap="sm" wrap>
                <Text>{t('stripe.orphan_label', { amount: formatMoney(orphan.amount_cents), card: cardText(orphan, t) })}</Text>
                {refunding ? (
                  <Text tone="muted">{t('stripe.orphan_refunding')}</Text>
                ) : (
                  <>
                    <Button size="sm" variant="outline" onClick={() => attach(orphan)} testId="terminal-orphan-attach">
                      {t('stripe.orphan_attach')}
                    </Button>
                    <Button size="sm" variant="ghost" tone="negative" onClick={() => void refund(orphan)} testId="terminal-orphan-refund">
                      {t('stripe.orphan_refund')}
                    </Button>
                  </>
                )}
              </HStack>
            </li>
          );
        })}
      </ul>
    </Callout>
  );
}
