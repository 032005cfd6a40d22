import { useTranslation } from 'react-i18next';
import { formatMoney, formatNumber, formatPercentage } from '../money';
import { AmountTable } from './AmountTable';
import { Chapter } from './Chapter';
import { FiguresTable } from './FiguresTable';
import { share } from './stats-figures.ts';
import { paymentMethodLabel } from './stats-labels.ts';
import type { StatsSummary } from './stats.service.ts';


/** How the period was paid, method by method with their schemes, and the VAT collected by rate. */
export function PaymentsChapter({ summary }: { summary: StatsSummary }) {
  const { t } = useTranslation();
  const paid = summary.payment_methods.reduce((total, method) => total + method.amount_cents, 0);
  return (
    <Chapter testId="chapter-payments" title={t('stats.chapter_payments')} question={t('stats.chapter_payments_question')}>
      <div className="tv-stats__pair">
        <FiguresTable caption={t('stats.payment_mix_title')} columns={[t('stats.col_method'), t('stats.col_count'), t('stats.col_amount'), t('stats.col_share')]} testId="payment-mix">
          <tbody>
            {summary.payment_methods.flatMap((method) => [
              <tr key={method.method}>
                <th scope="row">{paymentMethodLabel(method.method, t)}</th>
                <td>{formatNumber(method.count)}</td>
                <td>{formatMoney(method.amount_cents)}</td>
                <td>{formatPercentage(share(method.amount_cents, paid))}</td>
              </tr>,
              ...method.schemes.map((scheme) => (
                <tr key={`${method.method}:${scheme.scheme}`} className="tv-stats__subrow">
                  <th scope="row">{scheme.scheme}</th>
                  <td>{formatNumber(scheme.count)}</td>
                  <td>{formatMoney(scheme.amount_cents)}</td>
                  <td>{formatPercentage(share(scheme.amount_cents, paid))}</td>
                </tr>
              )),
            ])}
          </tbody>
        </FiguresTable>
        <FiguresTable caption={t('stats.vat_title')} columns={[t('stats.col_rate'), t('stats.basis_ht'), t('stats.col_vat'), t('stats.basis_ttc')]} testId="vat-bands">
          <tbody>
            {summary.vat_bands.map((band) => (
              <tr key={`${band.vat_scheme}:${band.vat_rate}`}>
                <th scope="row">{band.vat_scheme === 'margin' ? t('stats.vat_margin_band', { rate: formatPercentage(band.vat_rate) }) : formatPercentage(band.vat_rate)}</th>
                <td>{formatMoney(band.ht_cents)}</td>
                <td>{formatMoney(band.vat_cents)}</td>
                <td>{formatMoney(band.ttc_cents)}</td>
              </tr>
            ))}
          </tbody>
        </FiguresTable>
      </div>
      <Funnel funnel={summary.funnel} />
    </Chapter>
  );
}

/** What the period brought in: cashed at the counter and online, then reserved by bookings. */
function Funnel({ funnel }: { funnel: StatsSummary['funnel'] }) {
  const { t } = useTranslation();
  return (
    <AmountTable
      testId="funnel"
      caption={t('stats.funnel_title')}
      rows={[
        [t('stats.funnel_counter'), funnel.counter_collected_ttc_cents],
        [t('stats.funnel_online'), funnel.online_collected_ttc_cents],
        [t('stats.funnel_booked'), funnel.bookings_recorded ? funnel.booked_ttc_cents : { text: t('stats.bookings_not_recorded') }],
      ]}
      total={[t('stats.funnel_total'), funnel.counter_collected_ttc_cents + funnel.online_collected_ttc_cents + funnel.booked_ttc_cents]}
    />
  );
}
