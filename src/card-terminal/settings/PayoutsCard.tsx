import { useTranslation } from 'react-i18next';
import { Button, Card, HStack, pushToast, Spinner, Text, VStack } from '../../components';
import { saveDocument } from '../../documents/document.service.ts';
import { dayInFigures } from '../../i18n/dates.ts';
import { formatMoney } from '../../money';
import { payoutCommissions, payoutInvoice, usePayouts } from './stripe-settings.api.ts';
import { settingsErrorKey } from './stripe-settings-errors.ts';

/** The account's payouts, newest first, each with its commission invoice and the commissions' detail. */
export function PayoutsCard() {
  const { t, i18n } = useTranslation();
  const payouts = usePayouts(true);
  const download = async (fetchFile: () => Promise<{ name: string; blob: Blob }>) => {
    try {
      const file = await fetchFile();
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stripe.document_saved', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: t(settingsErrorKey(error)), tone: 'error' });
    }
  };
  return (
    <Card testId="stripe-payouts">
      <VStack gap="sm">
        <Text weight="semibold">{t('stripe.payouts_title')}</Text>
        {payouts.isPending ? (
          <Spinner />
        ) : payouts.isError ? (
          <Text tone="danger">{t(settingsErrorKey(payouts.error))}</Text>
        ) : payouts.data.payouts.length === 0 ? (
          <Text tone="muted">{t('stripe.payouts_empty')}</Text>
        ) : (
          payouts.data.payouts.map((payout) => (
            <HStack key={payout.id} justify="space-between" wrap>
              <Text>
                {t('stripe.payout_line', { day: dayInFigures(payout.day, i18n.language), amount: formatMoney(payout.amount_cents), fees: formatMoney(payout.fee_cents) })}
              </Text>
              <HStack gap="sm">
                <Button size="sm" variant="secondary" onClick={() => void download(() => payoutInvoice(payout.id))} testId={`stripe-payout-${payout.id}-pdf`}>
                  {t('stripe.payout_invoice')}
                </Button>
                <Button size="sm" variant="secondary" onClick={() => void download(() => payoutCommissions(payout.id))} testId={`stripe-payout-${payout.id}-csv`}>
                  {t('stripe.payout_csv')}
                </Button>
              </HStack>
            </HStack>
          ))
        )}
      </VStack>
    </Card>
  );
}
