import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Spinner, Text } from '../../components';
import { DrawerSection } from '../drawer/drawer-parts';
import { postRestock, useRefundInvalidation } from './refund.api.ts';

type RestockStep = 'asked' | 'working' | 'done' | 'failed';

/** After a refund: whether the articles came back to the shop, and putting them back in stock. */
export function RestockPrompt({ refundEntryId, units, duplicate }: { refundEntryId: string; units: number; duplicate: boolean }) {
  const { t } = useTranslation();
  const [step, setStep] = useState<RestockStep>('asked');
  const invalidate = useRefundInvalidation();
  // Once restocked, the sale read again has none pending: the confirmation stays.
  if (units === 0 && step !== 'done') return null;
  const restock = async () => {
    if (step === 'working') return;
    setStep('working');
    try {
      await postRestock(refundEntryId, units);
      setStep('done');
      void invalidate();
    } catch {
      setStep('failed');
    }
  };
  return (
    <DrawerSection title={t('journal.refund_restock_question')} testId="refund-restock">
      {duplicate && (
        <Text size="caption" tone="muted">
          {t('journal.refund_restock_duplicate_hint')}
        </Text>
      )}
      {step === 'done' ? (
        <div data-testid="refund-restock-done">
          <Text tone="success">{t('journal.refund_restock_done')}</Text>
        </div>
      ) : (
        <Button variant="outline" size="sm" onClick={() => void restock()} disabled={step === 'working'} testId="refund-restock-button">
          {step === 'working' ? <Spinner /> : t('journal.refund_restock')}
        </Button>
      )}
      {step === 'failed' && (
        <div data-testid="refund-restock-failed">
          <Text tone="danger">{t('journal.refund_error_generic')}</Text>
        </div>
      )}
    </DrawerSection>
  );
}
