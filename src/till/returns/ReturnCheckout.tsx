import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { activeCurrency, formatMoney } from '../../money';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { ReturnContext } from './return-context.ts';
import { returnedCents } from './return-selection.ts';
import { useReturnableSale } from './ReturnPanel';

/** The figures of a return beside the ticket: what comes back and what the new articles come to. */
export function ReturnCheckout({ context, priced }: { context: ReturnContext; priced: PricedTicket }) {
  const { t } = useTranslation();
  const sale = useReturnableSale(context).data;
  const returned = sale ? returnedCents(sale, context.selection, activeCurrency()) : 0;
  return (
    <div className="tv-return__figures" data-testid="return-checkout">
      <Text>{t('return.returned_total')}</Text>
      <Text>
        <span data-testid="return-returned">{formatMoney(returned)}</span>
      </Text>
      {priced.totalCents > 0 && (
        <>
          <Text>{t('return.new_total')}</Text>
          <Text>{formatMoney(priced.totalCents)}</Text>
        </>
      )}
    </div>
  );
}
