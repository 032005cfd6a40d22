import { businessDayOf, GIFT_CARD_MAX_VALIDITY_MONTHS, groupStoredValueCode } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, HStack, Text, TextInput, VStack, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { refusalText } from '../errors/refusal-text.ts';
import { formatMoney, shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { HeldBy } from '../customers/picker/HeldBy';
import { CardEmailForm } from './CardEmailForm';
import { extendRefusal } from './extend-rules.ts';
import { useSession } from '../services/session.service.ts';
import { cancelStoredValue, extendStoredValue, refreshStoredValues, revealStoredValue, storedValueCardPdf, type ListedStoredValue } from './stored-values.api.ts';

const QUICK_REASONS = ['stored_value.reason_lost', 'stored_value.reason_fraud', 'stored_value.reason_mistake'] as const;
const REASON_MIN = 3;
const REASON_MAX = 200;
const reasonFits = (text: string) => text.trim().length >= REASON_MIN && text.trim().length <= REASON_MAX;
const EXTEND_KEYS = {
  missing: 'stored_value.extend_missing',
  not_later: 'stored_value.extend_not_later',
  past: 'stored_value.extend_past',
  too_long: 'stored_value.extend_too_long',
} as const;

/** One card or credit note: its code revealed on demand, a later end day, or its cancellation. */
export function StoredValueDrawer({ card, onClose }: { card: ListedStoredValue; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const { isOwner } = usePermissions();
  const [code, setCode] = useState<string | null>(null);
  const [newEnd, setNewEnd] = useState('');
  const [extendReason, setExtendReason] = useState('');
  const [cancelReason, setCancelReason] = useState('');
  const [busy, setBusy] = useState(false);
  const today = businessDayOf(new Date(), shopTimeZone());
  const issuedOn = businessDayOf(new Date(card.issued_at), shopTimeZone());
  const closed = card.status === 'cancelled' || card.status === 'refunded';
  const extendFault = newEnd === '' ? null : extendRefusal({ expires_at: card.expires_at, issued_on: issuedOn }, newEnd, today);

  const act = async (action: () => Promise<unknown>, doneKey: string, failedKey: string) => {
    setBusy(true);
    try {
      await action();
      pushToast({ message: t(doneKey), tone: 'positive' });
      await refreshStoredValues(client, token);
    } catch (error) {
      pushToast({ message: refusalText([], error, t, failedKey), tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  const reveal = async () => {
    try {
      setCode((await revealStoredValue(card.id)).code);
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.reveal_failed'), tone: 'error' });
    }
  };

  const savePdf = async (revealed: string) => {
    try {
      const file = await storedValueCardPdf(revealed);
      await saveDocument(file.blob, file.name);
      pushToast({ message: t('stored_value.export_done', { name: file.name }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.card_pdf_failed'), tone: 'error' });
    }
  };

  return (
    <Drawer open onClose={onClose} title={t(`stored_value.one_${card.kind}`)} subtitle={t(`stored_value.status_${card.status}`)} testId="stored-value-drawer">
      <VStack gap="md">
        <HStack gap="sm">
          <span data-testid="stored-value-code">
            <Text mono>{code === null ? card.code : groupStoredValueCode(code)}</Text>
          </span>
          {code === null ? (
            <Button size="sm" variant="link" onClick={() => void reveal()} testId="stored-value-reveal">
              {t('stored_value.reveal')}
            </Button>
          ) : (
            <Button size="sm" variant="link" onClick={() => void savePdf(code)} testId="stored-value-pdf">
              {t('stored_value.card_pdf')}
            </Button>
          )}
        </HStack>
        <div data-testid="stored-value-drawer-balance">
          <Text>{t('stored_value.balance_of', { balance: formatMoney(card.balance_cents), initial: formatMoney(card.initial_amount_cents) })}</Text>
        </div>
        {card.customer_id && <HeldBy customerId={card.customer_id} testId="stored-value-reserved-to" />}
        <Text tone="muted">{card.expires_at ? t('stored_value.ends_on', { day: new Intl.DateTimeFormat(i18n.language, { dateStyle: 'long', timeZone: 'UTC' }).format(new Date(`${card.expires_at}T00:00:00Z`)) }) : t('stored_value.never_ends')}</Text>

        {!closed && <CardEmailForm cardId={card.id} />}

        {card.kind === 'gift_card' && !closed && (
          <VStack gap="sm">
            <Text weight="semibold">{t('stored_value.extend_title')}</Text>
            <Field label={t('stored_value.extend_day')} error={extendFault ? t(EXTEND_KEYS[extendFault], { months: GIFT_CARD_MAX_VALIDITY_MONTHS }) : undefined}>
              <TextInput type="date" value={newEnd} onChange={setNewEnd} testId="stored-value-extend-day" />
            </Field>
            <Field label={t('stored_value.reason')}>
              <TextInput value={extendReason} onChange={setExtendReason} maxLength={REASON_MAX} testId="stored-value-extend-reason" />
            </Field>
            <Button
              size="sm"
              onClick={() => void act(() => extendStoredValue(card.id, newEnd, extendReason.trim()), 'stored_value.extend_done', 'stored_value.extend_failed')}
              disabled={busy || newEnd === '' || extendFault !== null || !reasonFits(extendReason)}
              testId="stored-value-extend"
            >
              {t('stored_value.extend')}
            </Button>
          </VStack>
        )}

        {!closed &&
          (isOwner ? (
            <VStack gap="sm">
              <Text weight="semibold">{t('stored_value.cancel_title')}</Text>
              <Callout tone="warning">{t('stored_value.cancel_warning')}</Callout>
              <HStack gap="xs" wrap>
                {QUICK_REASONS.map((key) => (
                  <Button key={key} size="sm" variant="outline" onClick={() => setCancelReason(t(key))}>
                    {t(key)}
                  </Button>
                ))}
              </HStack>
              <Field label={t('stored_value.reason')}>
                <TextInput value={cancelReason} onChange={setCancelReason} maxLength={REASON_MAX} testId="stored-value-cancel-reason" />
              </Field>
              <Button
                size="sm"
                tone="negative"
                variant="secondary"
                onClick={() => void act(() => cancelStoredValue(card.id, cancelReason.trim()), 'stored_value.cancel_done', 'stored_value.cancel_failed')}
                disabled={busy || !reasonFits(cancelReason)}
                testId="stored-value-cancel"
              >
                {t('stored_value.cancel')}
              </Button>
            </VStack>
          ) : (
            <Text tone="muted">{t('stored_value.cancel_owner_only')}</Text>
          ))}
      </VStack>
    </Drawer>
  );
}
