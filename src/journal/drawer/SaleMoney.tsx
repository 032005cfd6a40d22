import { maskedStoredValueCode, schemeDisplayName, type JournalEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { formatMoney } from '../../money';
import { detailLine, methodKey, operationKey } from '../journal-rows.ts';
import { DrawerRow, DrawerSection, RecordLink } from './drawer-parts';
import type { SaleTotals } from './sale-figures.ts';
import type { ShownPayment } from './sale-payments.ts';

const formatRate = (rate: number) => `${rate.toLocaleString(undefined, { maximumFractionDigits: 2 })} %`;

/** The sale's totals, and what it came to once refunded. */
export function SaleTotalsView({ totals, net }: { totals: SaleTotals; net: number | null }) {
  const { t } = useTranslation();
  return (
    <DrawerSection title={t('journal.drawer_totals')} testId="sale-drawer-totals">
      {totals.htCents !== null && <DrawerRow label={t('journal.drawer_total_ht')}>{formatMoney(totals.htCents)}</DrawerRow>}
      {totals.byRate.map((bucket) => (
        <DrawerRow key={`${bucket.vat_rate}-${bucket.margin ? 'm' : ''}`} label={t(bucket.margin ? 'journal.z_vat_margin' : 'journal.z_vat', { rate: formatRate(bucket.vat_rate) })}>
          {formatMoney(bucket.vat_cents)}
        </DrawerRow>
      ))}
      {totals.byRate.length === 0 && totals.vatCents !== null && <DrawerRow label={t('journal.drawer_total_vat')}>{formatMoney(totals.vatCents)}</DrawerRow>}
      {totals.treatment && (
        <Text size="caption" tone="info" >
          {t(`vat.treatment_${totals.treatment}`)}
        </Text>
      )}
      <DrawerRow label={<Text weight="semibold">{t('journal.drawer_total_ttc')}</Text>} testId="sale-drawer-total">
        <Text weight="semibold">{formatMoney(totals.ttcCents)}</Text>
      </DrawerRow>
      {net !== null && (
        <DrawerRow label={t('journal.drawer_net_after_refunds')} testId="sale-drawer-net">
          {formatMoney(net)}
        </DrawerRow>
      )}
    </DrawerSection>
  );
}

const methodText = (method: string, scheme: string | null, t: (key: string) => string) => (scheme && schemeDisplayName(method, scheme)) || t(methodKey(method));

/** The payments as sealed, a method a correction replaced struck through with what it became. */
export function SalePayments({ payments }: { payments: readonly ShownPayment[] }) {
  const { t } = useTranslation();
  return (
    <DrawerSection title={t('journal.drawer_payments')} testId="sale-drawer-payments">
      {payments.map((payment, index) => {
        const label = methodText(payment.method, payment.paymentScheme, t);
        const code = payment.storedValue && maskedStoredValueCode(payment.storedValue.kind, payment.storedValue.last4);
        return (
          <DrawerRow
            key={index}
            testId="sale-drawer-payment"
            label={
              <span>
                {payment.supersededBy ? <s data-testid="sale-drawer-superseded">{label}</s> : label}
                {payment.supersededBy && payment.supersededBy.length > 0 && (
                  <span data-testid="sale-drawer-corrected-to">{` → ${payment.supersededBy.map((line) => methodText(line.method, line.paymentScheme, t)).join(' + ')}`}</span>
                )}
                {code && (
                  <Text size="caption" mono>
                    {' '}
                    {payment.storedValue!.id ? <RecordLink record={{ kind: 'stored_value', id: payment.storedValue!.id }}>{code}</RecordLink> : code}
                  </Text>
                )}
                {payment.chequeId && (
                  <>
                    {' '}
                    <RecordLink record={{ kind: 'cheque', id: payment.chequeId }} testId="sale-drawer-cheque">
                      {t('journal.drawer_cheque_link')}
                    </RecordLink>
                  </>
                )}
              </span>
            }
          >
            {payment.supersededBy ? <s>{formatMoney(payment.amountCents)}</s> : formatMoney(payment.amountCents)}
          </DrawerRow>
        );
      })}
    </DrawerSection>
  );
}

/** The sale's refunds, each leading to its own entry. */
export function SaleRefunds({ refunds }: { refunds: readonly JournalEntry[] }) {
  const { t } = useTranslation();
  if (refunds.length === 0) return null;
  return (
    <DrawerSection title={t('journal.drawer_refunds')} testId="sale-drawer-refunds">
      {refunds.map((refund) => (
        <DrawerRow
          key={refund.id}
          testId="sale-drawer-refund"
          label={
            <RecordLink record={{ kind: 'entry', id: refund.id }}>
              {t(operationKey(refund))} <Text size="caption" tone="muted">{detailLine(refund, t)}</Text>
            </RecordLink>
          }
        >
          <span className="tv-journal__amount--out">{`−${formatMoney(Math.abs(refund.amount_total_cents))}`}</span>
        </DrawerRow>
      ))}
    </DrawerSection>
  );
}
