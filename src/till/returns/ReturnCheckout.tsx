import { isCardRefundMode, REFUND_REMAINDER_MODES, refundModeNeedsReason, refundReasonNeedsNote, type ExchangeSettlementResult, type RefundRemainderMode } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Segmented, Text } from '../../components';
import { pathPart } from '../../catalogue/products.api.ts';
import { activeCurrency, formatMoney } from '../../money';
import { callService } from '../../services/remote-call.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import type { ReturnContext } from './return-context.ts';
import { returnedCents } from './return-selection.ts';
import { offeredModes, returnSettlement, type OfferedMode, type RefundCapacities } from './return-settlement.ts';
import { useReturnableSale } from './ReturnPanel';
import { useReturnRecording } from './use-return-recording.ts';
import { displayReturnPanel, useReturnDisplay } from './use-return-display.ts';

/** The tenders that take what an exchange leaves to collect. */
const COLLECT_METHODS = ['cash', 'card', 'check'] as const;

const saleCapacitiesKey = (saleId: string) => ['returns', 'capacities', saleId] as const;

/** What the origin sale's payments can still take back; without an answer, the card and apps take nothing. */
function useCapacities(saleId: string): RefundCapacities {
  return useQuery({ queryKey: saleCapacitiesKey(saleId), queryFn: () => callService<RefundCapacities>(`/sales/${pathPart(saleId)}`) }).data ?? {};
}

const modeValue = (offered: OfferedMode) => (offered.scheme ? `${offered.mode}:${offered.scheme}` : offered.mode);

/** The figures of a return beside the ticket: what comes back, how, and what is left to collect or hand back. */
export function ReturnCheckout({ context, ticket, priced }: { context: ReturnContext; ticket: TicketState; priced: PricedTicket }) {
  const { t } = useTranslation();
  const sale = useReturnableSale(context).data;
  const capacities = useCapacities(context.saleId);
  const recording = useReturnRecording(context, ticket, priced);
  const currency = activeCurrency();
  const inputs = sale && { sale, capacities, newTotalCents: priced.totalCents, currency };
  const settlement = inputs && returnSettlement({ ...inputs, context });
  useReturnDisplay(ticket, priced, sale && settlement ? displayReturnPanel(returnedCents(sale, context.selection, currency), settlement) : null, null);
  if (!sale || !inputs || !settlement) return null;
  // Whether the cashier has a choice at all: without one the figures settle by themselves.
  const unchosen = returnSettlement({ ...inputs, context: { ...context, choice: null } });
  const choosing = !unchosen.ok && unchosen.failure === 'choice_required';
  const frozen = context.pending !== null || context.partial;
  const modes = offeredModes(capacities);
  const chosen = modes.find((offered) => offered.mode === context.choice && (offered.mode !== 'tender_manual' || offered.scheme === context.tenderScheme));
  const modeLabel = (offered: OfferedMode) => t(`return.mode_${offered.mode}`, { brand: offered.scheme ?? '' });
  return (
    <div className="tv-return__checkout" data-testid="return-checkout">
      <div className="tv-return__figures">
        <Text>{t('return.returned_total')}</Text>
        <span data-testid="return-returned">
          <Text>{formatMoney(returnedCents(sale, context.selection, currency))}</Text>
        </span>
        {priced.totalCents > 0 && (
          <>
            <Text>{t('return.new_total')}</Text>
            <Text>{formatMoney(priced.totalCents)}</Text>
          </>
        )}
      </div>
      {choosing && (
        <Segmented<string>
          label={t('return.mode_label')}
          value={chosen ? modeValue(chosen) : ''}
          onChange={(value) => {
            const offered = modes.find((entry) => modeValue(entry) === value)!;
            tillTicket.setReturnContext({ ...context, choice: offered.mode, tenderScheme: offered.scheme, remainder: isCardRefundMode(offered.mode) ? context.remainder : null });
          }}
          options={modes.map((offered) => ({ value: modeValue(offered), label: modeLabel(offered), disabled: frozen, testId: `return-mode-${modeValue(offered)}` }))}
          fullWidth
        />
      )}
      {context.choice && isCardRefundMode(context.choice) && choosing && (needsRemainder(settlement) || context.remainder || recording.cardShortCents !== null) && (
        <Segmented<RefundRemainderMode>
          label={t('return.remainder_label')}
          value={context.remainder ?? ('' as RefundRemainderMode)}
          onChange={(remainder) => tillTicket.setReturnContext({ ...context, remainder })}
          options={REFUND_REMAINDER_MODES.map((remainder) => ({ value: remainder, label: t(`return.remainder_${remainder}`), disabled: frozen, testId: `return-remainder-${remainder}` }))}
          fullWidth
        />
      )}
      <SettlementFigures settlement={settlement} />
      <ReturnActions context={context} settlement={settlement} recording={recording} customerDiffers={customerDiffers(context, ticket)} />
    </div>
  );
}

/** Recording the return: validate it, or collect what the new articles leave; retry or give up a send in doubt. */
function ReturnActions({
  context,
  settlement,
  recording,
  customerDiffers,
}: {
  context: ReturnContext;
  settlement: ExchangeSettlementResult;
  recording: ReturnType<typeof useReturnRecording>;
  customerDiffers: boolean;
}) {
  const { t } = useTranslation();
  const busy = recording.status !== 'idle';
  const reason = context.reason;
  const reasonIncomplete = reason !== null && refundReasonNeedsNote(reason.code) && reason.note.trim() === '';
  // Money going back outside the till (external terminal, app) says why.
  const reasonMissing = reason === null && context.choice !== null && refundModeNeedsReason(context.choice) && settlement.ok && settlement.refundMode === context.choice;
  const ready = settlement.ok && !reasonIncomplete && !reasonMissing && !customerDiffers;
  const message =
    recording.messageKey ?? (customerDiffers ? 'return.customer_differs' : reasonMissing ? 'return.reason_required' : reasonIncomplete ? 'return.reason_note_required' : null);
  const statusLabel = recording.status === 'checking' ? t('return.checking') : t('return.recording');
  return (
    <div className="tv-return__actions">
      {message && (
        <Callout tone="warning" testId="return-message">
          <Text>{t(message, recording.messageValues)}</Text>
        </Callout>
      )}
      {context.pending ? (
        <HStack gap="sm" wrap>
          <Button onClick={() => settlement.ok && void recording.record(settlement, null)} disabled={busy} testId="return-retry">
            {busy ? statusLabel : context.partial ? t('return.retry_exchange') : t('return.retry_send')}
          </Button>
          <Button variant="ghost" tone="negative" onClick={recording.abandon} disabled={busy} testId="return-abandon-pending">
            {context.partial ? t('return.finish_without') : t('return.abandon_pending')}
          </Button>
        </HStack>
      ) : settlement.ok && settlement.toCollectCents > 0 ? (
        <HStack gap="sm" wrap>
          {COLLECT_METHODS.map((method) => (
            <Button key={method} onClick={() => void recording.record(settlement, method)} disabled={!ready || busy} testId={`return-collect-${method}`}>
              {busy ? statusLabel : t(`return.collect_${method}`, { amount: formatMoney(settlement.toCollectCents) })}
            </Button>
          ))}
        </HStack>
      ) : (
        <Button onClick={() => settlement.ok && void recording.record(settlement, null)} disabled={!ready || busy} testId="return-record">
          {busy ? statusLabel : t('return.record_action')}
        </Button>
      )}
    </div>
  );
}

/**
 * The sale came back for its own customer: another one on the ticket holds the return, and new
 * articles, paid by that customer's credit, are sold to them only.
 */
function customerDiffers(context: ReturnContext, ticket: TicketState): boolean {
  if (context.customerId === null) return false;
  const selling = ticket.cart.length + ticket.packs.length > 0;
  return ticket.customer ? ticket.customer.id !== context.customerId : selling;
}

const needsRemainder = (settlement: ExchangeSettlementResult) => !settlement.ok && settlement.failure === 'remainder_required';

/** The settled figures, or what the cashier still has to decide. */
function SettlementFigures({ settlement }: { settlement: ExchangeSettlementResult }) {
  const { t } = useTranslation();
  if (!settlement.ok) {
    const remainder = settlement.refundPlan?.remainderCents ?? 0;
    const key = {
      nothing_returned: 'return.settle_nothing_returned',
      choice_required: 'return.settle_choice_required',
      card_unavailable: 'return.settle_card_unavailable',
      remainder_required: 'return.settle_remainder_required',
    }[settlement.failure];
    return (
      <Callout tone="info" testId="return-settle-hint">
        <Text>{t(key, { amount: formatMoney(remainder) })}</Text>
      </Callout>
    );
  }
  const rows: [string, number, string][] = [
    ['return.trade_in_share', settlement.tradeInShareCents, 'return-trade-in-share'],
    ['return.credit_applied', settlement.creditAppliedCents + settlement.cashNettedCents, 'return-applied'],
    ['return.leftover', settlement.leftoverCents, 'return-leftover'],
    ['return.cash_out', settlement.cashOutCents, 'return-cash-out'],
    ['return.to_collect', settlement.toCollectCents, 'return-to-collect'],
  ];
  return (
    <div className="tv-return__figures">
      {rows
        .filter(([, cents]) => cents > 0)
        .map(([key, cents, testId]) => (
          <div key={key} className="tv-return__figure" data-testid={testId}>
            <Text>{t(key)}</Text>
            <Text>{formatMoney(cents)}</Text>
          </div>
        ))}
    </div>
  );
}
