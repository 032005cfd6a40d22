import QRCode from 'qrcode';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Segmented, Spinner, Text, VStack } from '../../components';
import { RecipientField } from '../../email/RecipientField';
import { useGiftReceiptAction } from '../../printing/flows/gift-receipt.ts';
import { MODE_SHORTCUT_KEYS, RECEIPT_MODES, type ReceiptMode } from './delivery-state.ts';
import { useReceiptDelivery, type DeliveredSale } from './use-receipt-delivery.ts';
import type { ConsentOutcome } from './receipt-delivery.api.ts';
import './receipt-delivery.css';

const CONSENT_TEXTS: Record<ConsentOutcome, { key: string; tone: 'positive' | 'warning' }> = {
  recorded: { key: 'receipt_delivery.consent_recorded', tone: 'positive' },
  mismatch: { key: 'receipt_delivery.consent_mismatch', tone: 'warning' },
  failed: { key: 'receipt_delivery.consent_failed', tone: 'warning' },
};

/** Keys pressed outside a field, without a modifier, as the success screen's shortcuts. */
export function useSuccessShortcuts(handlers: Readonly<Record<string, () => void>>) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return;
      if (target?.closest('input, textarea, select, [contenteditable="true"], [role="dialog"]')) return;
      const handler = handlers[event.key.toLowerCase()];
      if (!handler) return;
      event.preventDefault();
      handler();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });
}

/** How the customer leaves with the receipt of the sale just recorded: none, printed, e-mailed or a QR code. */
export function ReceiptDeliveryPanel({ sale }: { sale: DeliveredSale }) {
  const { t } = useTranslation();
  const delivery = useReceiptDelivery(sale);
  const gift = useGiftReceiptAction(sale.id, sale.receiptNumber);
  const modes = RECEIPT_MODES.filter((mode) => mode !== 'email' || delivery.emailAvailable);
  const shortcuts: Record<string, () => void> = { g: () => void gift.run() };
  for (const mode of modes) {
    const key = MODE_SHORTCUT_KEYS[mode];
    if (key) shortcuts[key] = () => delivery.choose(mode);
  }
  useSuccessShortcuts(shortcuts);

  return (
    <div data-testid="receipt-delivery" className="tv-receipt-delivery">
      <Segmented<ReceiptMode>
        label={t('receipt_delivery.title')}
        value={delivery.mode}
        onChange={delivery.choose}
        fullWidth
        options={modes.map((mode) => ({
          value: mode,
          label: <span title={MODE_SHORTCUT_KEYS[mode] ? t(`receipt_delivery.shortcut_${mode}`) : undefined}>{t(`receipt_delivery.mode_${mode}`)}</span>,
          testId: `receipt-mode-${mode}`,
        }))}
      />
      {delivery.mode === 'print' && <PrintStatus print={delivery.print} onRetry={delivery.reprint} />}
      {delivery.mode === 'qr' && <QrCodeView qr={delivery.qr} />}
      {delivery.mode === 'email' && <EmailDelivery saleId={sale.id} email={delivery.email} />}
      {delivery.consent && (
        <Callout tone={CONSENT_TEXTS[delivery.consent].tone} testId="receipt-consent">
          {t(CONSENT_TEXTS[delivery.consent].key)}
        </Callout>
      )}
      <HStack gap="sm" align="center" wrap>
        <Button variant="outline" size="sm" onClick={() => void gift.run()} disabled={gift.step === 'working'} testId="gift-receipt" title={`${t(gift.buttonKey)} (G)`}>
          {gift.step === 'working' ? <Spinner /> : t(gift.buttonKey)}
        </Button>
        {gift.status.textKey && (
          <div data-testid="gift-receipt-status">
            <Text size="caption" tone={gift.step === 'failed' ? 'danger' : 'muted'}>
              {t(gift.status.textKey)}
            </Text>
          </div>
        )}
        {gift.status.retry && (
          <Button variant="link" size="sm" onClick={() => void gift.run()} testId="gift-receipt-retry">
            {t('gift_receipt.retry')}
          </Button>
        )}
      </HStack>
    </div>
  );
}

type Delivery = ReturnType<typeof useReceiptDelivery>;

function StatusLine({ text, tone, buttonText, onButton, testId }: { text: string; tone: 'muted' | 'danger' | 'success'; buttonText?: string; onButton?: () => void; testId: string }) {
  return (
    <HStack gap="sm" align="center" wrap>
      <div data-testid={testId}>
        <Text tone={tone}>{text}</Text>
      </div>
      {buttonText && onButton && (
        <Button variant="secondary" size="sm" onClick={onButton} testId={`${testId}-again`}>
          {buttonText}
        </Button>
      )}
    </HStack>
  );
}

export function PrintStatus({ print, onRetry }: { print: Delivery['print']; onRetry: () => void }) {
  const { t } = useTranslation();
  const tone = print.step === 'failed' ? 'danger' : print.step === 'done' ? 'success' : 'muted';
  return (
    <StatusLine
      testId="receipt-print-status"
      text={t(print.status.textKey, print.status.values)}
      tone={tone}
      buttonText={print.status.buttonKey ? t(print.status.buttonKey) : undefined}
      onButton={onRetry}
    />
  );
}

export function QrCodeView({ qr }: { qr: Delivery['qr'] }) {
  const { t } = useTranslation();
  const [image, setImage] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setImage(null);
    // An SVG needs no canvas, and stays sharp at any size the screen gives it.
    if (qr.url)
      void QRCode.toString(qr.url, { type: 'svg', margin: 1 }).then((svg) => current && setImage(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`));
    return () => {
      current = false;
    };
  }, [qr.url]);
  if (qr.step === 'failed')
    return <StatusLine testId="receipt-qr-status" text={t('receipt_delivery.not_ready')} tone="danger" buttonText={t('receipt_delivery.retry')} onButton={() => void qr.run()} />;
  if (!qr.url || !image) return <StatusLine testId="receipt-qr-status" text={t('receipt_delivery.preparing')} tone="muted" />;
  return (
    <VStack gap="xs" align="center">
      <img className="tv-receipt-qr" src={image} alt={t('receipt_delivery.qr_alt')} data-testid="receipt-qr" data-url={qr.url} />
      <Text size="caption" tone="muted">
        {t('receipt_delivery.qr_caption')}
      </Text>
    </VStack>
  );
}

function EmailDelivery({ saleId, email }: { saleId: string; email: Delivery['email'] }) {
  const { t } = useTranslation();
  return (
    <RecipientField
      // A new address from the customer display is a new proposal, shown afresh.
      key={email.proposedAddress ?? ''}
      target={{ kind: 'receipt', id: saleId }}
      knownAddress={email.proposedAddress}
      sender={email.sender}
      alwaysHandOver
      allowChange
      note={t('receipt_delivery.address_note')}
      testId="receipt-email"
    />
  );
}
