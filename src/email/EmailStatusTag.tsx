import { useTranslation } from 'react-i18next';
import { Badge } from '../components';
import { longDay } from '../i18n/dates.ts';

const TAGS = {
  sent: { label: 'email.tag.sent', hint: 'email.tag.sent_hint', tone: 'success' },
  delivered: { label: 'email.tag.delivered', hint: 'email.tag.delivered_hint', tone: 'success' },
  bounced: { label: 'email.tag.bounced', hint: 'email.tag.bounced_hint', tone: 'danger' },
} as const;

/** The e-mail column of the invoice and quote lists: how the last e-mail fared; nothing without one. */
export function EmailStatusTag({ status, sentAt }: { status: string | null | undefined; sentAt: string | null | undefined }) {
  const { t, i18n } = useTranslation();
  const tag = status ? TAGS[status as keyof typeof TAGS] : undefined;
  if (!tag || !sentAt) return null;
  return (
    <span title={t(tag.hint, { date: longDay(sentAt, i18n.language) })} data-testid="email-status-tag">
      <Badge tone={tag.tone}>{t(tag.label)}</Badge>
    </span>
  );
}
