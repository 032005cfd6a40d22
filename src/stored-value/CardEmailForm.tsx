import { isEmailAddress } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Text, TextInput, VStack, pushToast } from '../components';
import { refusalText } from '../errors/refusal-text.ts';
import { emailStoredValueCard, previewStoredValueCardEmail } from './stored-values.api.ts';

const MESSAGE_MAX = 500;

/** Sends a card to its holder by e-mail, with a message of the shop's and a preview first. */
export function CardEmailForm({ cardId }: { cardId: string }) {
  const { t } = useTranslation();
  const [recipient, setRecipient] = useState('');
  const [message, setMessage] = useState('');
  const [preview, setPreview] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const tooLong = message.length > MESSAGE_MAX;
  const addressed = isEmailAddress(recipient.trim());

  const run = async (action: () => Promise<void>, failedKey: string) => {
    setBusy(true);
    try {
      await action();
    } catch (error) {
      pushToast({ message: refusalText([], error, t, failedKey), tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  const showPreview = () => run(async () => setPreview((await previewStoredValueCardEmail(cardId, message)).html), 'stored_value.email_failed');
  const send = () =>
    run(async () => {
      await emailStoredValueCard(cardId, recipient.trim(), message);
      pushToast({ message: t('stored_value.email_done', { recipient: recipient.trim() }), tone: 'positive' });
      setPreview(null);
    }, 'stored_value.email_failed');

  return (
    <VStack gap="sm">
      <Text weight="semibold">{t('stored_value.email_title')}</Text>
      <Field label={t('stored_value.email_recipient')}>
        <TextInput type="email" value={recipient} onChange={setRecipient} testId="stored-value-email-recipient" />
      </Field>
      <Field label={t('stored_value.email_message')} error={tooLong ? t('stored_value.email_message_too_long', { max: MESSAGE_MAX }) : undefined}>
        <TextInput value={message} onChange={setMessage} testId="stored-value-email-message" />
      </Field>
      <HStack gap="sm">
        <Button size="sm" variant="secondary" onClick={() => void showPreview()} disabled={busy || tooLong} testId="stored-value-email-preview">
          {t('stored_value.email_preview')}
        </Button>
        <Button size="sm" onClick={() => void send()} disabled={busy || tooLong || !addressed} testId="stored-value-email-send">
          {t('stored_value.email_send')}
        </Button>
      </HStack>
      {preview !== null && <iframe sandbox="" srcDoc={preview} title={t('stored_value.email_preview')} style={{ width: '100%', height: 220, border: 0 }} data-testid="stored-value-email-frame" />}
    </VStack>
  );
}
