import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { formatMoney } from '../../money';
import { tradeInValueCents, type TradeInDraft } from './trade-in-drafts.ts';

/** The objects' value as a payment line of its own, which the cashier cannot edit here. */
export function TradeInPaymentLine({ drafts }: { drafts: readonly TradeInDraft[] }) {
  const { t } = useTranslation();
  if (drafts.length === 0) return null;
  return (
    <li className="tv-pay__line tv-pay__line--locked" data-testid="payment-line-trade_in">
      <Text>{t('caisse.trade_in.payment_line')}</Text>
      <span data-testid="payment-amount-trade_in"><Text>{formatMoney(tradeInValueCents(drafts))}</Text></span>
    </li>
  );
}
