import { businessDayOf, GIFT_CARD_AMOUNTS, GIFT_CARD_MAX_VALIDITY_MONTHS, giftCardValidityEnd } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, DialogActions, Field, HStack, Text, TextInput, VStack } from '../../components';
import { useProduct } from '../../catalogue/products.api.ts';
import { CustomerChoiceField } from '../../customers/picker/CustomerChoiceField';
import { activeCurrency, formatMoney, MoneyField, parseMoney, shopTimeZone } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useGiftCardSettings } from '../../stored-value/gift-card-settings.api.ts';
import type { CartResult } from '../ticket/cart.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { addGiftCard, giftCardEntryFault, type GiftCardEntryFault } from './gift-card-rules.ts';

const FAULT_KEYS: Readonly<Record<GiftCardEntryFault, string>> = {
  zero: 'caisse.gift_card_no_amount',
  too_much: 'caisse.gift_card_too_much',
  past: 'caisse.gift_card_past',
  too_far: 'caisse.gift_card_too_far',
};

const PHYSICAL_CODE_MAX = 40;

/** The till's gift-card tile: shown while the shop sells cards, it puts one card on the ticket. */
export function GiftCardTile({ onAdd }: { onAdd: (add: (ticket: TicketState) => CartResult, name: string) => boolean }) {
  const { t } = useTranslation();
  const settings = useGiftCardSettings().data;
  const article = useProduct(settings?.gift_card_product_id ?? null).data;
  const [open, setOpen] = useState(false);
  if (!settings?.sells_gift_cards || !article) return null;
  return (
    <>
      <Button variant="outline" onClick={() => setOpen(true)} testId="gift-card-tile">
        {t('caisse.gift_card_tile')}
      </Button>
      {open && (
        <GiftCardDialog
          validityMonths={settings.gift_card_validity_months}
          onClose={() => setOpen(false)}
          onConfirm={(entry, extra) => {
            const key = `gift-card-${crypto.randomUUID()}`;
            if (onAdd((ticket) => addGiftCard(ticket, article, entry, { ...extra, key }), article.name)) setOpen(false);
          }}
        />
      )}
    </>
  );
}

interface GiftCardDialogProps {
  validityMonths: number;
  onClose: () => void;
  onConfirm: (entry: { amountCents: number; expiresOn: string }, extra: { physicalCode: string | null; customerId: string | null }) => void;
}

function GiftCardDialog({ validityMonths, onClose, onConfirm }: GiftCardDialogProps) {
  const { t } = useTranslation();
  const currency = activeCurrency();
  const today = businessDayOf(new Date(), shopTimeZone());
  const [amount, setAmount] = useState('');
  const [expiresOn, setExpiresOn] = useState(() => giftCardValidityEnd(today, validityMonths));
  const [physicalCode, setPhysicalCode] = useState('');
  const [customerId, setCustomerId] = useState<string | null>(null);
  const canPickCustomer = usePermissions().has('can_view_customers');
  const input = parseMoney(amount);
  const amountCents = input.kind === 'amount' ? input.cents : 0;
  const fault = input.kind === 'refused' || amount.trim() === '' ? null : giftCardEntryFault({ amountCents, expiresOn }, today, currency);
  const dayFault = expiresOn === '' ? null : giftCardEntryFault({ amountCents: 1, expiresOn }, today, currency);
  const amountFault = fault === 'zero' || fault === 'too_much' ? fault : null;
  const ready = input.kind === 'amount' && expiresOn !== '' && fault === null && physicalCode.trim().length <= PHYSICAL_CODE_MAX;
  const { ceiling, quick } = GIFT_CARD_AMOUNTS[currency];

  return (
    <Dialog
      open
      onClose={onClose}
      title={t('caisse.gift_card_title')}
      width={520}
      testId="gift-card-dialog"
      footer={
        <DialogActions
          cancelLabel={t('caisse.gift_card_cancel')}
          onCancel={onClose}
          confirmLabel={t('caisse.gift_card_add')}
          onConfirm={() => onConfirm({ amountCents, expiresOn }, { physicalCode: physicalCode.trim() || null, customerId })}
          confirmDisabled={!ready}
          confirmTestId="gift-card-add"
        />
      }
    >
      <VStack gap="md">
        <HStack gap="sm" wrap>
          {quick.map((cents) => (
            <Button key={cents} variant="outline" onClick={() => setAmount(formatMoney(cents))} testId={`gift-card-quick-${cents}`}>
              {formatMoney(cents)}
            </Button>
          ))}
        </HStack>
        <MoneyField
          label={t('caisse.gift_card_amount')}
          value={amount}
          onChange={setAmount}
          input={input}
          error={amountFault ? t(FAULT_KEYS[amountFault], { max: formatMoney(ceiling) }) : undefined}
          testId="gift-card-amount"
        />
        <Field
          label={t('caisse.gift_card_expires')}
          error={dayFault ? <span data-testid="gift-card-expires-error">{t(FAULT_KEYS[dayFault], { months: GIFT_CARD_MAX_VALIDITY_MONTHS })}</span> : undefined}
        >
          <TextInput type="date" value={expiresOn} onChange={setExpiresOn} testId="gift-card-expires" />
        </Field>
        <Field label={t('caisse.gift_card_physical')} hint={t('caisse.gift_card_physical_hint')}>
          <TextInput value={physicalCode} onChange={setPhysicalCode} maxLength={PHYSICAL_CODE_MAX} autoComplete="off" testId="gift-card-physical" />
        </Field>
        {canPickCustomer && (
          <CustomerChoiceField
            label={t('caisse.gift_card_customer')}
            hint={t('caisse.gift_card_customer_hint')}
            customerId={customerId}
            onChange={setCustomerId}
            clearable
            testId="gift-card-customer"
          />
        )}
        <Text tone="muted">{t('caisse.gift_card_vat_note')}</Text>
      </VStack>
    </Dialog>
  );
}
