import { isCardRefundMode, REFUND_REMAINDER_MODES, refundModeNeedsReason, refundReasonNeedsNote, type ExchangeSettlementResult, type RefundRemainderMode } from '@tarvo/caisse-core';
import { useState, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Segmented, Text } from '../../components';
import { pathPart } from '../../catalogue/products.api.ts';
import { activeCurrency, formatMoney } from '../../money';
import { callService } from '../../services/remote-call.ts';
import type { DisplayReturnPanel } from '../../customer-display/controller/screen-builder';
import { PaymentPanel, type ScannedCode } from '../payment/PaymentPanel';
import { TicketClearGuard } from '../terminal/TicketClearGuard';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import type { ReturnContext } from './return-context.ts';
import { returnedCents } from './return-selection.ts';
import { offeredModes, returnSettlement, type OfferedMode, type RefundCapacities } from './return-settlement.ts';
import { useReturnableSale } from './ReturnPanel';
import { useReturnRecording } from './use-return-recording.ts';
import { displayReturnPanel, useReturnDisplay } from './use-return-display.ts';

const saleCapacitiesKey = (saleId: string) => ['returns', 'capacities', saleId] as const;

/** What the origin sale's payments can still take back; without an answer, the card and apps take nothing. */
function useCapacities(saleId: string): RefundCapacities {
  return useQuery({ queryKey: saleCapacitiesKey(saleId), queryFn: () => callService<RefundCapacities>(`/sales/${pathPart(saleId)}`) }).data ?? {};
}

const modeValue = (offered: OfferedMode) => (offered.scheme ? `${offered.mode}:${offered.scheme}` : offered.mode);

/** The figures of a return beside the ticket: what comes back, how, and what is left to collect or hand back. */
export function ReturnCheckout({
  context,
  ticket,
  priced,
  paymentHost,
  scannedStoredValue,
}: {
  context: ReturnContext;
  ticket: TicketState;
  priced: PricedTicket;
  /** Where the payment panel opens for what an exchange leaves to pay. */
  paymentHost: HTMLElement | null;
  scannedStoredValue: ScannedCode | null;
}) {
  const { t } = useTranslation();
  const sale = useReturnableSale(context).data;
  const capacities = useCapacities(context.saleId);
  const recording = useReturnRecording(context, ticket, priced);
  const currency = activeCurrency();
  const inputs = sale && { sale, capacities, newTotalCents: priced.totalCents, currency };
  const settlement = inputs && returnSettlement({ ...inputs, context });
  if (!sale || !inputs || !settlement) return <ReturnDisplay ticket={ticket} priced={priced} panel={null} />;
  const displayPanel = displayReturnPanel(returnedCents(sale, context.selection, currency), settlement);
  // The payment panel takes what the new articles leave to pay; while a send is in doubt, nothing is paid again.
  const collecting = settlement.ok && settlement.toCollectCents > 0 && context.pending === null;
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
      <ReturnActions
        context={context}
        settlement={settlement}
        recording={recording}
        customerDiffers={customerDiffers(context, ticket)}
        collect={
          collecting &&
          ((exchange) => (
            <PaymentPanel
              ticket={ticket}
              priced={priced}
              openHost={ticket.showPayment ? paymentHost : null}
              scannedStoredValue={scannedStoredValue}
              exchange={{ ...exchange, dueCents: settlement.toCollectCents, displayPanel, check: () => recording.check(settlement), record: (lines) => recording.submit(settlement, lines) }}
            />
          ))
        }
      />
      {/* The open payment panel shows the customer the payment beside the return's figures. */}
      {!collecting && <ReturnDisplay ticket={ticket} priced={priced} panel={displayPanel} />}
    </div>
  );
}

/** Recording the return: validate it, or collect what the new articles leave; retry or give up a send in doubt. */
function ReturnActions({
  context,
  settlement,
  recording,
  customerDiffers,
  collect,
}: {
  context: ReturnContext;
  settlement: ExchangeSettlementResult;
  recording: ReturnType<typeof useReturnRecording>;
  customerDiffers: boolean;
  /** The payment panel, given what holds it, when the new articles leave something to pay. */
  collect: false | ((exchange: { held: boolean; busy: boolean }) => ReactNode);
}) {
  const { t } = useTranslation();
  const [clearing, setClearing] = useState(false);
  const busy = recording.status !== 'idle';
  // Ending without the new sale takes its payments off the ticket: a card captured for it is refunded first.
  const finishWithout = () => (TicketClearGuard.applies() ? setClearing(true) : recording.abandon());
  const reason = context.reason;
  const reasonIncomplete = reason !== null && refundReasonNeedsNote(reason.code) && reason.note.trim() === '';
  // Money going back outside the till (external terminal, app) says why.
  const reasonMissing = reason === null && context.choice !== null && refundModeNeedsReason(context.choice) && settlement.ok && settlement.refundMode === context.choice;
  const ready = settlement.ok && !reasonIncomplete && !reasonMissing && !customerDiffers;
  const heldKey = customerDiffers ? 'return.customer_differs' : reasonMissing ? 'return.reason_required' : reasonIncomplete ? 'return.reason_note_required' : null;
  const message = recording.message ?? (heldKey ? { key: heldKey } : null);
  const statusLabel = recording.status === 'checking' ? t('return.checking') : t('return.recording');
  return (
    <div className="tv-return__actions">
      {message && (
        <Callout tone="warning" testId="return-message">
          <Text>{t(message.key, message.values)}</Text>
        </Callout>
      )}
      {context.pending ? (
        <HStack gap="sm" wrap>
          <Button onClick={() => settlement.ok && void recording.record(settlement)} disabled={busy} testId="return-retry">
            {busy ? statusLabel : context.partial ? t('return.retry_exchange') : t('return.retry_send')}
          </Button>
          <Button variant="ghost" tone="negative" onClick={context.partial ? finishWithout : recording.abandon} disabled={busy} testId="return-abandon-pending">
            {context.partial ? t('return.finish_without') : t('return.abandon_pending')}
          </Button>
          {clearing && (
            <TicketClearGuard
              onCleared={() => {
                setClearing(false);
                recording.abandon();
              }}
              onKeep={() => setClearing(false)}
            />
          )}
        </HStack>
      ) : collect ? (
        collect({ held: !ready, busy })
      ) : (
        <Button onClick={() => settlement.ok && void recording.record(settlement)} disabled={!ready || busy} testId="return-record">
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

/** Pushes the return's screen to the customer while the payment panel, which pushes its own, is not shown. */
function ReturnDisplay({ ticket, priced, panel }: { ticket: TicketState; priced: PricedTicket; panel: DisplayReturnPanel | null }) {
  useReturnDisplay(ticket, priced, panel, null);
  return null;
}
