import { Mail } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Icon, Spinner, Text, VStack, pushToast } from '../components';
import { useDocumentEmailSender, type EmailSenderHandle } from './document-email-sender.ts';
import { EmailSendError, refusalText, type EmailRefusalReason } from './email-errors.ts';
import { EmailReviewSheet } from './EmailReviewSheet';
import type { EmailTarget } from './email-targets.ts';
import { isUnderWay, progressLabel } from './send-labels.ts';
import { useEmailAvailable } from './use-email-available.ts';

interface EmailSendButtonProps {
  target: EmailTarget;
  label?: string;
  /** The label once sent, given the recipient. */
  sentLabel?: (recipient: string | null) => string;
  blocked?: EmailRefusalReason | null;
  /** The host's own wording of its blocked reason. */
  blockedText?: string;
  /** The recipient the host knows, shown under the button. */
  recipient?: string | null;
  look?: 'button' | 'icon';
  testId?: string;
}

/** The e-mail action a document's page offers: review sheet or direct send, with its progress in its label. */
export function EmailSendButton(props: EmailSendButtonProps) {
  const available = useEmailAvailable();
  const sender = useDocumentEmailSender(available ? props.target : null);
  if (!available) return null;
  return <SendButton {...props} sender={sender} />;
}

function SendButton({ target, label, sentLabel, blocked, blockedText, recipient, look = 'button', testId = 'email-send', sender }: EmailSendButtonProps & { sender: EmailSenderHandle }) {
  const { t } = useTranslation();
  const { state } = sender;
  const reason = blocked ? (blockedText ?? refusalText(new EmailSendError(blocked, blocked), t)) : null;
  const text =
    progressLabel(state, t) ?? (state.kind === 'sent' && sentLabel ? sentLabel(state.recipient) : (label ?? t('email.send')));
  const underWay = isUnderWay(state);
  const press = () => {
    if (reason) pushToast({ tone: 'warning', message: reason });
    else if (state.kind !== 'sent') sender.request();
  };
  const button =
    look === 'icon' ? (
      <Button variant="secondary" label={text} disabled={underWay} softDisabled={reason !== null || state.kind === 'sent'} onClick={press} testId={testId} className="tv-email__icon-button">
        {underWay ? <Spinner size="sm" /> : <Icon icon={Mail} />}
      </Button>
    ) : (
      <Button variant="secondary" disabled={underWay} softDisabled={reason !== null || state.kind === 'sent'} onClick={press} testId={testId}>
        {text}
      </Button>
    );
  return (
    <VStack gap="xs">
      {button}
      {reason ? (
        <Text size="caption" tone="muted">
          {reason}
        </Text>
      ) : (
        recipient && (
          <Text size="caption" tone="muted">
            {t('email.recipient_caption', { recipient })}
          </Text>
        )
      )}
      {sender.reviewing && <EmailReviewSheet target={target} sender={sender} onClose={sender.closeReview} />}
    </VStack>
  );
}
