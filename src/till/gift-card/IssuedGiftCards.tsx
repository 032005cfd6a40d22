import { groupStoredValueCode } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Surface, Text, VStack, pushToast } from '../../components';
import { formatMoney } from '../../money';
import { downloadGiftCardPdf, useGiftCardSlipPrinter, type GiftCardForSlip } from '../../printing/flows/gift-card-slip.ts';
import { CardEmailForm } from '../../stored-value/CardEmailForm';
import { HeldBy } from '../../customers/picker/HeldBy';

export interface IssuedGiftCard extends GiftCardForSlip {
  readonly code_last4: string;
  readonly customer_id?: string | null;
}

/** The cards a sale issued, each with its hand-over actions: copy the code, print, e-mail, PDF. */
export function IssuedGiftCards({ cards, sale }: { cards: readonly IssuedGiftCard[]; sale: { receiptNumber: string; occurredAt: string } }) {
  const { t, i18n } = useTranslation();
  const slips = useGiftCardSlipPrinter(sale);
  const [mailing, setMailing] = useState<string | null>(null);
  if (cards.length === 0) return null;
  const day = (value: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'long', timeZone: 'UTC' }).format(new Date(`${value}T00:00:00Z`));

  const copy = (code: string) =>
    navigator.clipboard.writeText(code).then(
      () => pushToast({ message: t('caisse.gift_card_copied'), tone: 'positive' }),
      () => pushToast({ message: t('caisse.gift_card_copy_failed'), tone: 'error' }),
    );
  const pdf = (code: string) =>
    downloadGiftCardPdf(code).catch(() => pushToast({ message: t('caisse.gift_card_pdf_failed'), tone: 'error' }));

  return (
    <div className="tv-issued-gift-cards" data-testid="issued-gift-cards">
      {cards.map((card) => {
        const texts = slips.texts(card.id);
        return (
          <Surface key={card.id} testId={`issued-gift-card-${card.code_last4}`}>
            <VStack gap="xs">
              <Text weight="semibold">{t('caisse.gift_card_issued', { amount: formatMoney(card.amount_cents) })}</Text>
              <Text mono><span data-testid="issued-gift-card-code">{groupStoredValueCode(card.code)}</span></Text>
              {card.expires_at && <Text tone="muted">{t('caisse.gift_card_valid_until', { day: day(card.expires_at) })}</Text>}
              {card.customer_id && <HeldBy customerId={card.customer_id} testId="issued-gift-card-reserved-to" />}
              <HStack gap="sm" wrap>
                <Button variant="outline" onClick={() => void copy(card.code)} testId="gift-card-copy">
                  {t('caisse.gift_card_copy')}
                </Button>
                <Button variant="outline" disabled={slips.busyCardId !== null} onClick={() => void slips.printOrDownload(card)} testId="gift-card-print">
                  {t(texts.labelKey)}
                </Button>
                <Button variant="outline" onClick={() => setMailing(mailing === card.id ? null : card.id)} testId="gift-card-email">
                  {t('caisse.gift_card_email')}
                </Button>
                <Button variant="outline" onClick={() => void pdf(card.code)} testId="gift-card-pdf">
                  {t('caisse.gift_card_pdf')}
                </Button>
              </HStack>
              {texts.statusKey && <Text tone="muted">{t(texts.statusKey)}</Text>}
              {mailing === card.id && <CardEmailForm cardId={card.id} />}
            </VStack>
          </Surface>
        );
      })}
    </div>
  );
}
