import { useTranslation } from 'react-i18next';
import { Text, VStack } from '../components';
import { formatMoney } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useRegisterStatus } from '../services/session-queries.ts';
import { useSessionCardEntries } from './cash.api.ts';
import type { CashSession } from './cash.types.ts';
import { cardTicketsOf } from './card-entries.ts';

const timeOf = (iso: string, language: string) => new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit' }).format(new Date(iso));

/** The card payments of the session beside the terminal's total; shown only where the journal can be read. */
export function SessionCardTickets({ session }: { session: CashSession }) {
  const { t, i18n } = useTranslation();
  const register = useRegisterStatus();
  const terminalId = register.kind === 'ready' ? register.register.id : null;
  const entries = useSessionCardEntries(session, terminalId, usePermissions().has('can_view_journal'));
  if (!entries.data) return null;
  const tickets = cardTicketsOf(entries.data);
  if (tickets.length === 0) return null;
  return (
    <VStack gap="xs">
      <Text tone="muted">{t('session.card_tickets_title')}</Text>
      <ul className="tv-cash-card-tickets" data-testid="close-session-card-tickets">
        {tickets.map((ticket) => (
          <li key={ticket.entryId}>
            <span>{timeOf(ticket.at, i18n.language)}</span>
            <span>{ticket.receiptNumber ?? '—'}</span>
            <span>{formatMoney(ticket.cardCents)}</span>
          </li>
        ))}
      </ul>
    </VStack>
  );
}
