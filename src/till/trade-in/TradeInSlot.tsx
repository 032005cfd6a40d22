import { countryProfileOf } from '@tarvo/caisse-core';
import { lazy, Suspense } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tradeInActions } from './trade-in-actions.ts';

// Fetched the first time a ticket takes a trade-in, so the till's first load stays as it was.
const TradeInPanel = lazy(() => import('./TradeInPanel'));

/** Where the ticket takes objects in trade: a button, then the objects' panel. */
export function TradeInSlot({ ticket, priced }: { ticket: TicketState; priced: PricedTicket }) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const profile = useEstablishmentProfile().profile;
  if (!profile || countryProfileOf(profile.legal_country_code).usedGoods.tradeIns !== 'offered') return null;
  if (ticket.tradeIn.length > 0) {
    return (
      <Suspense fallback={null}>
        <TradeInPanel ticket={ticket} priced={priced} shopId={profile.id} />
      </Suspense>
    );
  }
  if (!permissions.has('can_trade_in') || ticket.cart.length === 0 || ticket.showPayment) return null;
  return (
    <Button variant="outline" size="sm" onClick={() => tradeInActions.add(profile.id)} testId="trade-in-add">
      {t('caisse.trade_in.add')}
    </Button>
  );
}
