import { countryProfileOf } from '@tarvo/caisse-core';
import { lazy, Suspense, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text, VStack } from '../../components';
import { formatMoney } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tradeInActions } from './trade-in-actions.ts';
import { tradeInName } from './trade-in-drafts.ts';
import { tradeInRefusalText } from './trade-in-refusal-text.ts';
import { useTradeIn } from './use-trade-in.ts';

// Fetched the first time a ticket takes a trade-in, so the till's first load stays as it was.
const TradeInPanel = lazy(() => import('./TradeInPanel'));

/** Where the ticket takes objects in trade: a button, then the objects in short, edited in a dialog. */
export function TradeInSlot({ ticket, priced }: { ticket: TicketState; priced: PricedTicket }) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const profile = useEstablishmentProfile().profile;
  const [editing, setEditing] = useState(false);
  const { refusal } = useTradeIn(ticket, priced);
  if (!profile || countryProfileOf(profile.legal_country_code).usedGoods.tradeIns !== 'offered') return null;
  if (ticket.tradeIn.length === 0) {
    if (!permissions.has('can_trade_in') || ticket.cart.length === 0 || ticket.showPayment) return null;
    const start = () => {
      tradeInActions.add(profile.id);
      setEditing(true);
    };
    return (
      <Button variant="outline" size="sm" onClick={start} testId="trade-in-add">
        {t('caisse.trade_in.add')}
      </Button>
    );
  }
  return (
    <div data-testid="trade-in-summary">
      <VStack gap="xs">
      {ticket.tradeIn.map((draft) => (
        <HStack key={draft.id} gap="sm" justify="space-between">
          <Text>{t('caisse.trade_in.payment_line')} · {tradeInName(draft) ?? t(`caisse.trade_in.kinds.${draft.kind}`)}</Text>
          {draft.valueCents !== null && <Text>−{formatMoney(draft.valueCents)}</Text>}
        </HStack>
      ))}
      {refusal && !editing && (
        <Callout tone="warning" testId="trade-in-summary-refusal">
          {(() => {
            const text = tradeInRefusalText(refusal, (field) => t(`caisse.trade_in.seller_${field}`));
            return t(text.key, text.values);
          })()}
        </Callout>
      )}
      <Button variant="link" size="sm" onClick={() => setEditing(true)} testId="trade-in-edit">
        {t('caisse.trade_in.edit')}
      </Button>
      <Dialog
        open={editing}
        onClose={() => setEditing(false)}
        width={720}
        title={t('caisse.trade_in.title')}
        footer={
          <Button onClick={() => setEditing(false)} testId="trade-in-done">
            {t('caisse.trade_in.done')}
          </Button>
        }
      >
        <Suspense fallback={null}>
          <TradeInPanel ticket={ticket} priced={priced} shopId={profile.id} />
        </Suspense>
      </Dialog>
      </VStack>
    </div>
  );
}
