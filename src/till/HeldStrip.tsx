import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text } from '../components';
import { formatMoney } from '../money';
import { feedback } from '../services/feedback.service.ts';
import { useTillKeys } from './keys/use-till-keys.ts';
import { heldLabel, holdRefusal, MAX_HELD_TICKETS, type HoldRefusal, type ResumeRefusal, type SessionKnowledge } from './ticket/held-tickets.ts';
import { lineName, type TicketState } from './ticket/ticket-state.ts';
import { tillTicket, useTillTicket } from './ticket/till-ticket.ts';

type Refusal = Exclude<HoldRefusal | ResumeRefusal, 'blank' | 'unknown'>;

const timeOf = (iso: string, locale: string) => new Date(iso).toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });

/** The held tickets of this cash session, the hold action, and why a hold or a resume is refused. */
export function HeldStrip({ ticket, totalCents, session, keysActive = false }: { ticket: TicketState; totalCents: number; session: SessionKnowledge; keysActive?: boolean }) {
  const { t, i18n } = useTranslation();
  useTillTicket();
  const held = tillTicket.heldTickets();
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [discarding, setDiscarding] = useState<string | null>(null);
  const refuse = (reason: HoldRefusal | ResumeRefusal) => {
    feedback.play('actionRefused');
    if (reason !== 'blank' && reason !== 'unknown') setRefusal(reason);
  };
  const holdBlocked = holdRefusal(ticket, held, session);
  const hold = () => {
    const outcome = tillTicket.hold(totalCents);
    if (outcome.ok) setRefusal(null);
    else refuse(outcome.reason);
  };
  useTillKeys(keysActive ? { h: hold } : null);

  return (
    <div className="tv-till__held" data-testid="held-strip">
      <HStack gap="sm" wrap>
        {held.map((entry) => {
          const name = heldLabel(entry, lineName);
          return (
            <span key={entry.id} className="tv-till__held-chip" data-testid="held-chip">
              <Button
                variant="soft"
                size="sm"
                label={t('caisse.held_resume', { name, total: formatMoney(entry.totalCents), time: timeOf(entry.heldAt, i18n.language) })}
                onClick={() => {
                  const outcome = tillTicket.resume(entry.id, totalCents);
                  if (outcome.ok) setRefusal(null);
                  else refuse(outcome.reason);
                }}
              >
                {name} · {formatMoney(entry.totalCents)}
              </Button>
              <Button variant="icon" size="sm" label={t('caisse.held_discard')} onClick={() => setDiscarding(entry.id)}>
                ×
              </Button>
            </span>
          );
        })}
        <Button
          variant="outline"
          size="sm"
          softDisabled={holdBlocked === 'blank'}
          onClick={hold}
          testId="hold-ticket"
        >
          {t('caisse.held_hold')}
        </Button>
      </HStack>
      {refusal && (
        <Callout tone={refusal === 'not_saved' ? 'error' : 'warning'} testId="held-refusal">
          {t(`caisse.held_refusal_${refusal}`, { count: MAX_HELD_TICKETS })}
        </Callout>
      )}
      <Dialog
        open={discarding !== null}
        onClose={() => setDiscarding(null)}
        title={t('caisse.held_discard_title')}
        footer={
          <HStack gap="sm">
            <Button variant="secondary" onClick={() => setDiscarding(null)}>
              {t('caisse.held_discard_keep')}
            </Button>
            <Button
              tone="negative"
              onClick={() => {
                tillTicket.discardHeld(discarding!);
                setDiscarding(null);
              }}
              testId="confirm-discard-held"
            >
              {t('caisse.held_discard_confirm')}
            </Button>
          </HStack>
        }
      >
        <Text>{t('caisse.held_discard_body')}</Text>
      </Dialog>
    </div>
  );
}
