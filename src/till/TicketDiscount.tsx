import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Text } from '../components';
import { formatMoney } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { ticketLocked } from './payment/sale-submission.ts';
import { useTillSubmission } from './payment/submission-store.ts';
import { DiscountEntry } from './DiscountEntry';
import { useTillKeys } from './keys/use-till-keys.ts';
import {
  BLANK_DISCOUNT_DRAFT,
  ceilingBlocks,
  ceilingRefusalText,
  discountLabel,
  discountRefusalText,
  draftOf,
  readDraft,
  UNREADABLE_DISCOUNT,
  type DiscountDraft,
} from './ticket/discount-entry.ts';
import type { PricedTicket } from './ticket/ticket-lines.ts';
import { contextRulesOf, type TicketState } from './ticket/ticket-state.ts';
import { tillTicket } from './ticket/till-ticket.ts';
import { usePricedTicket } from './use-priced-ticket.ts';

/**
 * The ticket's manual discount by its total: applied, it shows what it takes and whether it still
 * fits; the entry checks what is typed against the user's ceiling. The till mounts one per ticket
 * generation, so a recorded sale closes the entry and clears it.
 */
export function TicketDiscount({ ticket, priced, keysActive = false }: { ticket: TicketState; priced: PricedTicket; keysActive?: boolean }) {
  const { t } = useTranslation();
  const policy = usePermissions().discount;
  const locked = ticketLocked(useTillSubmission());
  const [draft, setDraft] = useState<DiscountDraft | null>(null);
  const reductions = contextRulesOf(ticket).reductions === 'allowed';
  const applied = reductions ? ticket.discount : null;
  const ceiling = ceilingRefusalText(priced.pricing.ceilingCheck);
  // A discount already on the ticket stays removable, whoever may grant one now.
  const offered = reductions && (applied !== null || (policy.kind !== 'forbidden' && ticket.cart.length + ticket.packs.length > 0));
  // R opens the entry, or edits the discount already given.
  useTillKeys(keysActive && offered && !locked && draft === null ? { r: () => setDraft(applied ? draftOf(applied) : BLANK_DISCOUNT_DRAFT) } : null);
  if (!offered) return ceiling ? <CeilingCallout text={t(ceiling.key, ceiling.values)} /> : null;

  const adjustment = priced.pricing.priced.adjustments.find((entry) => entry.kind === 'manual_discount');
  const appliedRefusal = priced.pricing.manualDiscountCheck ? discountRefusalText(priced.pricing.manualDiscountCheck, 'ticket') : null;

  return (
    <div className="tv-till__discount" data-testid="ticket-discount">
      {applied && draft === null && (
        <HStack justify="space-between" className="tv-till__discount-row">
          <HStack gap="xs">
            <Text>{t('ticket.discount_applied', { value: discountLabel(applied) })}</Text>
            <Button variant="link" size="sm" disabled={locked} onClick={() => setDraft(draftOf(applied))} testId="ticket-discount-edit">
              {t('ticket.discount_edit')}
            </Button>
            <Button variant="link" size="sm" tone="negative" disabled={locked} onClick={() => tillTicket.setDiscount(null)} testId="ticket-discount-remove">
              {t('ticket.discount_remove')}
            </Button>
          </HStack>
          <span className="tv-till__amount" data-testid="ticket-discount-amount">
            −{formatMoney(adjustment?.amountCents ?? 0)}
          </span>
        </HStack>
      )}
      {applied && draft === null && appliedRefusal && (
        <Callout tone="warning" testId="ticket-discount-refused">
          {t(appliedRefusal.key, appliedRefusal.values)}
        </Callout>
      )}
      {!applied && draft === null && (
        <Button variant="outline" size="sm" disabled={locked} onClick={() => setDraft(BLANK_DISCOUNT_DRAFT)} testId="ticket-discount-open">
          {t('ticket.discount_open')}
        </Button>
      )}
      {draft !== null && <DiscountPanel ticket={ticket} priced={priced} draft={draft} onDraft={setDraft} locked={locked} onDone={() => setDraft(null)} />}
      {ceiling && draft === null && <CeilingCallout text={t(ceiling.key, ceiling.values)} />}
    </div>
  );
}

function CeilingCallout({ text }: { text: string }) {
  return (
    <Callout tone="warning" testId="discount-ceiling-refused">
      {text}
    </Callout>
  );
}

interface PanelProps {
  ticket: TicketState;
  priced: PricedTicket;
  draft: DiscountDraft;
  onDraft: (draft: DiscountDraft) => void;
  locked: boolean;
  onDone: () => void;
}

/** The typed discount, checked live on the ticket as it would be with it. */
function DiscountPanel({ ticket, priced, draft, onDraft, locked, onDone }: PanelProps) {
  const { t } = useTranslation();
  const reading = readDraft(draft);
  const discount = reading.kind === 'discount' ? reading.discount : null;
  const preview = usePricedTicket({ ...ticket, discount });
  const check = discount ? preview.pricing.manualDiscountCheck : null;
  const refusal =
    reading.kind === 'unreadable' ? UNREADABLE_DISCOUNT : ((check && discountRefusalText(check, 'ticket')) ?? (discount ? ceilingRefusalText(preview.pricing.ceilingCheck) : null));
  const applicable = !locked && check?.ok === true && !ceilingBlocks(priced.pricing.ceilingCheck, preview.pricing.ceilingCheck);
  const apply = () => {
    if (!applicable) return;
    tillTicket.setDiscount(discount);
    onDone();
  };
  return (
    <div className="tv-till__discount-panel" data-testid="ticket-discount-panel">
      <DiscountEntry label={t('ticket.discount_title')} draft={draft} onChange={onDraft} refusal={refusal} onEnter={apply} onEscape={onDone} disabled={locked} autoFocus testId="ticket-discount" />
      <HStack justify="space-between">
        {check?.ok ? <Text tone="muted">−{formatMoney(check.amountCents)}</Text> : <span />}
        <HStack gap="sm">
          <Button variant="ghost" size="sm" onClick={onDone} testId="ticket-discount-cancel">
            {t('ticket.edit_cancel')}
          </Button>
          <Button size="sm" disabled={!applicable} onClick={apply} testId="ticket-discount-apply">
            {t('ticket.edit_apply')}
          </Button>
        </HStack>
      </HStack>
    </div>
  );
}
