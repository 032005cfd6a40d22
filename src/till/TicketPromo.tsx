import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Spinner, Text } from '../components';
import { formatMoney } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { fetchAvailablePromoCodes } from '../promo/promo-codes.api.ts';
import { appliedPromoOf, ineligibleText, promoChoices } from '../promo/promo-ticket.ts';
import { promoDiscountText } from '../promo/promo-text.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { useTillKeys } from './keys/use-till-keys.ts';
import { ticketLocked } from './payment/sale-submission.ts';
import { useTillSubmission } from './payment/submission-store.ts';
import type { PricedTicket } from './ticket/ticket-lines.ts';
import { contextRulesOf, type TicketState } from './ticket/ticket-state.ts';
import { tillTicket } from './ticket/till-ticket.ts';

/**
 * The ticket's promo code by its total: applied, it shows what it takes and, when the cart fell
 * below the code's minimum, what is missing; otherwise a menu of the shop's codes, those the cart
 * may take first.
 */
export function TicketPromo({ ticket, priced, keysActive = false }: { ticket: TicketState; priced: PricedTicket; keysActive?: boolean }) {
  const { t } = useTranslation();
  const mayApply = usePermissions().has('can_apply_promo_code');
  const locked = ticketLocked(useTillSubmission());
  const [open, setOpen] = useState(false);
  const reductions = contextRulesOf(ticket).reductions === 'allowed';
  const applied = reductions ? ticket.appliedPromoCode : null;
  // A code already on the ticket stays removable, whoever may apply one now.
  const offered = reductions && (applied !== null || (mayApply && ticket.cart.length + ticket.packs.length > 0));
  useTillKeys(keysActive && offered && !locked && !applied && !open ? { p: () => setOpen(true) } : null);
  if (!offered) return null;

  if (applied) {
    const amount = priced.pricing.priced.adjustments.find((entry) => entry.kind === 'promo_code')?.amountCents ?? 0;
    const shortfall = priced.pricing.promoShortfallCents;
    return (
      <div className="tv-till__discount" data-testid="ticket-promo">
        <HStack justify="space-between" className="tv-till__discount-row">
          <HStack gap="xs">
            <Text>{t('ticket.promo_applied', { code: applied.code })}</Text>
            <Button variant="link" size="sm" tone="negative" disabled={locked} onClick={() => tillTicket.setAppliedPromoCode(null)} testId="ticket-promo-remove">
              {t('ticket.promo_remove')}
            </Button>
          </HStack>
          <span className="tv-till__amount" data-testid="ticket-promo-amount">
            −{formatMoney(amount)}
          </span>
        </HStack>
        {shortfall !== null && (
          <Callout tone="warning" testId="ticket-promo-below-minimum">
            {t('ticket.promo_below_minimum', { min: formatMoney(applied.minCartCents ?? 0), missing: formatMoney(shortfall) })}
          </Callout>
        )}
      </div>
    );
  }
  return (
    <div className="tv-till__discount" data-testid="ticket-promo">
      {open ? (
        <PromoMenu grossCents={priced.pricing.priced.grossTtcCents} locked={locked} onDone={() => setOpen(false)} />
      ) : (
        <Button variant="outline" size="sm" disabled={locked} onClick={() => setOpen(true)} testId="ticket-promo-open">
          {t('ticket.promo_open')}
        </Button>
      )}
    </div>
  );
}

function PromoMenu({ grossCents, locked, onDone }: { grossCents: number; locked: boolean; onDone: () => void }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId ?? null;
  const query = useQuery({ queryKey: queryKey('availablePromoCodes', token, shop), enabled: shop !== null, queryFn: () => fetchAvailablePromoCodes(shop!) });
  useTillKeys({ Escape: onDone });
  const choices = query.data ? promoChoices(query.data, grossCents) : [];
  return (
    <div className="tv-till__discount-panel tv-till__promo-menu" role="group" aria-label={t('ticket.promo_title')} data-testid="ticket-promo-menu">
      <HStack justify="space-between">
        <Text weight="semibold">{t('ticket.promo_title')}</Text>
        <Button variant="ghost" size="sm" onClick={onDone} testId="ticket-promo-cancel">
          {t('ticket.edit_cancel')}
        </Button>
      </HStack>
      {query.isPending && <Spinner />}
      {query.isError && <Callout tone="warning">{t('ticket.promo_load_failed')}</Callout>}
      {query.data && choices.length === 0 && <Text tone="muted">{t('ticket.promo_none')}</Text>}
      {choices.map(({ code, eligibility }) => {
        const reason = ineligibleText(eligibility);
        return (
          <div key={code.id} className="tv-till__promo-choice" data-testid={`ticket-promo-choice-${code.code}`}>
            <span>
              <Text weight="semibold">{code.code}</Text> <Text tone="muted">{promoDiscountText(code)}</Text>
              {reason && (
                <Text tone="muted" size="caption">
                  {' — '}
                  {t(reason.key, reason.values)}
                </Text>
              )}
            </span>
            <Button
              size="sm"
              variant={reason ? 'ghost' : 'primary'}
              disabled={locked || reason !== null}
              onClick={() => {
                tillTicket.setAppliedPromoCode(appliedPromoOf(code));
                onDone();
              }}
              testId={`ticket-promo-apply-${code.code}`}
            >
              {t('ticket.promo_apply')}
            </Button>
          </div>
        );
      })}
    </div>
  );
}
