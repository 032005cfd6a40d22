import { paymentMethodLabel, tillTenderOf } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { formatMoney } from '../../money';
import { tenderLineName } from '../payment/panel-tenders.ts';
import type { RecordedReturn } from './returns.api.ts';
import './returns.css';

type NewSale = NonNullable<RecordedReturn['sale']>;

/** The exchange's new sale: its receipt and total, the lines it sold and how they were paid, in two short columns. */
export function ReturnDoneSale({ sale, changeCents }: { sale: NewSale; changeCents: number }) {
  const { t, i18n } = useTranslation();
  const paymentName = (payment: NewSale['payments'][number]) => {
    const tender = tillTenderOf(payment.method);
    return tender ? tenderLineName({ method: tender, scheme: payment.payment_scheme }, t) : paymentMethodLabel(payment.method, i18n.language);
  };
  return (
    <>
      <span data-testid="return-done-sale">
        <Text>{t('return.done_sale', { receipt: sale.receipt_number, total: formatMoney(sale.total_ttc_cents) })}</Text>
      </span>
      <div className="tv-return__done-sale">
        <ul className="tv-return__done-list" data-testid="return-done-sale-lines">
          {sale.lines.map((line, index) => (
            <li key={index} className="tv-return__figure">
              <Text size="caption" truncate>{`${line.quantity} × ${line.variant_label ? `${line.product_name} · ${line.variant_label}` : line.product_name}`}</Text>
              <Text size="caption">{formatMoney(line.line_ttc_cents)}</Text>
            </li>
          ))}
        </ul>
        <ul className="tv-return__done-list" data-testid="return-done-sale-payments">
          {sale.payments.map((payment, index) => (
            <li key={index} className="tv-return__figure">
              <Text size="caption" truncate>{paymentName(payment)}</Text>
              <Text size="caption">{formatMoney(payment.amount_cents)}</Text>
            </li>
          ))}
        </ul>
      </div>
      {changeCents > 0 && (
        <span data-testid="return-done-change">
          <Text>{t('caisse.payment_change', { amount: formatMoney(changeCents) })}</Text>
        </span>
      )}
    </>
  );
}
