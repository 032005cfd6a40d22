import { countryProfileOf, storedValueKindOf, TILL_TENDER_LABEL_KEYS, type StoredValueKind, type TillTender } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text } from '../../components';
import { useSessionLookup } from '../../cash/cash.api.ts';
import { activeCurrency, formatMoney, parseMoney } from '../../money';
import { UnreachableError } from '../../services/remote-call.ts';
import { feedback } from '../../services/feedback.service.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { useSession } from '../../services/session.service.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import { canBePaid, contextRulesOf, lineName, type TicketState } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { gateBlocker, GATE_MESSAGE_KEYS, PANEL_BLOCKERS } from './payment-gate.ts';
import { addTender, panelFigures, pressKey, reduceLastLine, trimCashTo, typeAmount, type KeypadKey, type PaymentLine, type Split } from './payment-lines.ts';
import { precheckSale, submitSale, verdictPasses, type RecordedSale } from './sale.api.ts';
import { saleRefusalOf, type SaleRefusal } from './sale-errors.ts';
import { precheckNotice } from './precheck-notice.ts';
import { useTicketExemption } from '../vat/use-ticket-exemption.ts';
import { precheckBody, saleBody } from './sale-request.ts';
import { endAttempt, IDLE_SUBMISSION, startAttempt } from './sale-submission.ts';
import { SplitControl } from './SplitControl';
import { tillSubmission, useTillSubmission } from './submission-store.ts';
import { TenderLine } from './TenderLine';
import { StoredValueTender } from './stored-value/StoredValueTender';
import { isStoredValueTender } from './stored-value/stored-value-rules.ts';
import { useTillKeys } from '../keys/use-till-keys.ts';
import { ReceiptDeliveryPanel } from '../receipt/ReceiptDeliveryPanel';
import { SuccessInvoice } from '../../invoices/billing/SuccessInvoice';
import { SaleHandoverOffer } from '../../signatures/SaleHandoverOffer';
import type { HandoverLine } from '../../signatures/sale-handover.ts';
import { ProductDocumentsPanel, type SaleArticle } from '../../email/ProductDocumentsPanel';
import { useTillDisplayPush } from '../../customer-display/controller/use-till-display-push.ts';
import { disabledTenderLines, tenderLineName } from './panel-tenders.ts';
import type { ExchangeCollect } from './exchange-collect.ts';
import { usePanelTenders } from './use-panel-tenders.ts';
import { useTerminalTender } from '../terminal/TerminalTender';
import { SaleTradeIns } from '../trade-in/SaleTradeIns';
import { holdTradeInBlocker } from '../trade-in/trade-in-blocker.ts';
import { TradeInPaymentLine } from '../trade-in/TradeInPaymentLine';
import { useTradeIn } from '../trade-in/use-trade-in.ts';
import { IssuedGiftCards } from '../gift-card/IssuedGiftCards';
import { giftCardLinesRefused, sellsGiftCard } from '../gift-card/gift-card-rules.ts';
import { useGiftCardShop } from '../gift-card/use-gift-card-shop.ts';
import './payment.css';

const KEYPAD: readonly KeypadKey[] = ['7', '8', '9', '4', '5', '6', '1', '2', '3', '00', '0', 'back'];

interface Success {
  sale: RecordedSale;
  changeCents: number;
  payments: readonly PaymentLine[];
  customer: TicketState['customer'];
  /** The sale's articles in their order, for their product documents. */
  articles: readonly SaleArticle[];
  /** What the customer takes away, for the hand-over signature. */
  handover: readonly HandoverLine[];
  capturedTradeIns: TicketState['tradeIn'];
  /** The sale pays a booking's balance. */
  settlesBooking: boolean;
}

const articlesOf = (ticket: TicketState): SaleArticle[] => [
  ...ticket.cart.map((line) => ({ product_id: line.product.id, name: lineName(line) })),
  ...ticket.packs.flatMap((pack) => pack.choices.map((choice) => ({ product_id: choice.product.id, name: choice.product.name }))),
];

const handoverOf = (ticket: TicketState): HandoverLine[] => [
  ...ticket.cart.map((line) => ({ handoverRequired: line.product.handover_required, quantity: line.quantity, returned: 0 })),
  ...ticket.packs.flatMap((pack) => pack.choices.map((choice) => ({ handoverRequired: choice.product.handover_required, quantity: choice.slotQuantity * pack.quantity, returned: 0 }))),
];

/** A notice under the pay button; one that asks for acknowledgement holds the payment until it is given. */
type Notice = { key: string; values?: Record<string, string>; serial: number; acknowledge?: boolean };

const paymentLinesOf = (ticket: TicketState) => ticket.paymentLines as readonly PaymentLine[];

interface PaymentPanelProps {
  ticket: TicketState;
  priced: PricedTicket;
  /** Where the open panel is drawn (beside the ticket); in place when none is given. */
  openHost?: HTMLElement | null;
  /** The last credit-note or gift-card code scanned while the panel is open. */
  scannedStoredValue?: ScannedCode | null;
  /** The new articles of an exchange: the return records them with the panel's lines. */
  exchange?: ExchangeCollect;
}

export interface ScannedCode {
  readonly code: string;
  readonly serial: number;
}

/** The pay button, the tender lines, the recording of the sale and its success screen. */
export function PaymentPanel({ ticket, priced, openHost, scannedStoredValue = null, exchange }: PaymentPanelProps) {
  const { t, i18n } = useTranslation();
  const session = useSessionLookup();
  const profile = useEstablishmentProfile().profile;
  const submission = useTillSubmission();
  const [verifying, setVerifying] = useState(false);
  const [split, setSplit] = useState<Split | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [success, setSuccess] = useState<Success | null>(null);
  const [target, setTarget] = useState<{ id: string; fresh: boolean } | null>(null);
  const [storedValueTender, setStoredValueTender] = useState<{ tender: StoredValueKind; code: string } | null>(null);
  // A scanned code opens its tender, chosen by its prefix, with the code already in.
  useEffect(() => {
    const kind = scannedStoredValue && storedValueKindOf(scannedStoredValue.code);
    if (scannedStoredValue && kind) setStoredValueTender({ tender: kind, code: scannedStoredValue.code });
  }, [scannedStoredValue]);
  // What the cashier is typing in a line's amount, by line: a refused text holds the recording.
  const [drafts, setDrafts] = useState<Readonly<Record<string, string>>>({});
  const setDraft = (id: string, text: string | null) =>
    setDrafts(({ [id]: _dropped, ...others }) => (text === null ? others : { ...others, [id]: text }));
  const currency = activeCurrency();
  const lines = paymentLinesOf(ticket);
  // The objects traded in pay their value first: the tenders pay what is left.
  const tradeIn = useTradeIn(ticket, priced);
  const dueCents = exchange ? exchange.dueCents : tradeIn.toCollectCents;
  const figures = panelFigures(lines, dueCents);
  const cashLimit = countryProfileOf(profile?.legal_country_code).cashLimit?.amountCents ?? null;
  const tell = (key: string, values?: Record<string, string>, acknowledge = false) =>
    setNotice((current) => ({ key, values, acknowledge, serial: (current?.serial ?? 0) + 1 }));
  const setLines = (next: readonly PaymentLine[]) => tillTicket.setPaymentLines(next);
  const client = useQueryClient();
  const { token } = useSession();
  // Prices moved since the lines were added: the rules and the catalogue are read again.
  const reprice = () => {
    void client.invalidateQueries({ queryKey: queryKey('activePriceRules', token) });
    void client.invalidateQueries({ queryKey: queryKey('products', token) });
  };

  const shopTenders = usePanelTenders(ticket);
  const refusedTenders = disabledTenderLines(lines, shopTenders.enabledKeys);
  const vatExemption = useTicketExemption(ticket).exemption;
  const giftCardShop = useGiftCardShop();
  const blocker = gateBlocker({
    payable: canBePaid(ticket),
    contextAllowsPayment: contextRulesOf(ticket).payment === 'allowed',
    sessionOpen: session.state === 'open',
    shopNotLive: profile ? profile.went_live_at === null : false,
    shopLocked: profile ? (profile.operating_status ?? 'active') !== 'active' : false,
    unpriced: priced.unpriced,
    giftCardRefused: giftCardLinesRefused(ticket.cart, giftCardShop),
    discountRefused:
      priced.pricing.manualDiscountCheck?.ok === false || priced.pricing.lineDiscountChecks.some((check) => check?.ok === false) || !priced.pricing.ceilingCheck.ok,
    promoShortfallCents: contextRulesOf(ticket).reductions === 'allowed' ? priced.pricing.promoShortfallCents : null,
    vatRefused: vatExemption.blocks,
    precheckBlocked: false,
    tradeInRefused: tradeIn.refusal !== null,
    schemeDisabled: refusedTenders.length > 0,
    amountRefused: lines.some((line) => drafts[line.id] !== undefined && parseMoney(drafts[line.id]!).kind === 'refused'),
    overpaidCents: figures.overpaidCents,
    remainingCents: figures.remainingCents,
  });
  // Everything but the payment lines' own faults: the panel opens, then the lines are set right there.
  const canOpen = blocker === null || PANEL_BLOCKERS.has(blocker);
  const terminal = useTerminalTender({
    lines,
    dueCents,
    split,
    open: ticket.showPayment && !success,
    verifying,
    recordable: blocker === null,
    record: () => void record(),
    setLines,
    refuse: (key) => tell(key),
  });
  const terminalTenders = terminal.tenders(shopTenders.options.map((option) => option.tender));
  const tenders = { ...shopTenders, options: shopTenders.options.filter((option) => terminalTenders.includes(option.tender)) };
  const closePanel = () => terminal.closePanel(() => tillTicket.setShowPayment(false));
  useTillDisplayPush({
    ticket,
    priced,
    paymentOpen: ticket.showPayment,
    lines,
    figures,
    currency,
    terminalPendingCents: terminal.pendingCents,
    returnPanel: exchange?.displayPanel ?? null,
    success: success && { kind: 'sale', receiptNumber: success.sale.receipt_number, totalTtcCents: success.sale.total_ttc_cents, changeCents: success.changeCents },
  });

  const busy = submission.status === 'outcome_unknown' || submission.status === 'recording';
  useTillKeys(
    success
      ? { Escape: () => setSuccess(null) }
      : !ticket.showPayment
        ? { e: () => canOpen && !verifying && notice?.acknowledge !== true && void openPanel() }
        : busy
          ? null
          : {
              // 1 … 9: the tender tiles in their order.
              ...Object.fromEntries(tenders.options.flatMap((option) => (option.shortcut ? [[String(option.shortcut), () => add(option.tender)]] : []))),
              Enter: () => blocker === null && void record(),
              Escape: closePanel,
            },
  );

  if (success) {
    return (
      <div className="tv-pay tv-pay--stack" data-testid="sale-success">
        <Text>{t('caisse.sale_recorded', { receipt: success.sale.receipt_number })}</Text>
        <Text>{t('caisse.sale_recorded_total', { total: formatMoney(success.sale.total_ttc_cents) })}</Text>
        {success.changeCents > 0 && <Text data-testid="sale-change">{t('caisse.payment_change', { amount: formatMoney(success.changeCents) })}</Text>}
        <SaleTradeIns objects={success.capturedTradeIns} />
        <ReceiptDeliveryPanel
          key={success.sale.id}
          sale={{ id: success.sale.id, receiptNumber: success.sale.receipt_number, customerEmail: success.customer?.email ?? null }}
        />
        <SuccessInvoice key={`invoice-${success.sale.id}`} saleId={success.sale.id} customer={success.customer} settlesBooking={success.settlesBooking} />
        <IssuedGiftCards key={`gift-cards-${success.sale.id}`} cards={success.sale.issued_gift_cards ?? []} sale={{ receiptNumber: success.sale.receipt_number, occurredAt: success.sale.created_at }} />
        <ProductDocumentsPanel saleId={success.sale.id} articles={success.articles} customerEmail={success.customer?.email ?? null} place="success" />
        <SaleHandoverOffer key={`handover-${success.sale.id}`} saleId={success.sale.id} lines={success.handover} />
        <Button onClick={() => setSuccess(null)} testId="new-sale">
          {t('caisse.new_sale')}
        </Button>
      </div>
    );
  }

  async function openPanel() {
    setVerifying(true);
    try {
      if (exchange) {
        if (!exchange.held && (await exchange.check())) tillTicket.setShowPayment(true);
        return;
      }
      const body = precheckBody(ticket, priced);
      const verdict = await precheckSale(body);
      holdTradeInBlocker(verdict.trade_in_blocker, ticket.tradeIn);
      const held = verdictPasses(verdict) ? null : precheckNotice(verdict, body, ticket, priced);
      if (!held) {
        tillTicket.setShowPayment(true);
        setNotice(null);
      } else {
        if (held.priceChange) reprice();
        tell(held.key, held.values, held.priceChange);
        feedback.play('actionRefused');
      }
    } catch (error) {
      // Without the service the sale cannot be recorded anyway; any other failure leaves it to the sale call.
      if (error instanceof UnreachableError) tell('caisse.payment_blocked_offline');
      else tillTicket.setShowPayment(true);
    } finally {
      setVerifying(false);
    }
  }

  async function record() {
    // A retry after an unknown outcome resends the first request, whatever the ticket shows now.
    if (blocker !== null && submission.status !== 'outcome_unknown') return;
    if (exchange) return exchange.held ? undefined : exchange.record(lines);
    const started = startAttempt(tillSubmission.get(), saleBody(ticket, priced, lines, currency), () => crypto.randomUUID());
    if (!started.ok) return;
    tillSubmission.set(started.submission);
    try {
      const sale = await submitSale(started.request);
      tillSubmission.set(endAttempt(tillSubmission.get(), 'recorded'));
      feedback.play('saleRecorded');
      setSuccess({
        sale,
        changeCents: figures.changeCents,
        payments: lines,
        customer: ticket.customer,
        articles: articlesOf(ticket),
        handover: handoverOf(ticket),
        capturedTradeIns: ticket.tradeIn,
        settlesBooking: ticket.context?.kind === 'balance',
      });
      setSplit(null);
      setNotice(null);
      setDrafts({});
      tillTicket.reset();
    } catch (error) {
      const refusal: SaleRefusal = saleRefusalOf(error, { settlesBooking: ticket.context?.kind === 'balance', resent: started.resent, language: i18n.language });
      if (refusal.reprice) reprice();
      tillSubmission.set(endAttempt(tillSubmission.get(), refusal.outcomeUnknown ? 'unknown' : 'refused'));
      feedback.play('actionRefused');
      tell(refusal.key, refusal.values);
    }
  }

  function abandon() {
    tillSubmission.set(IDLE_SUBMISSION);
    setNotice(null);
    setSplit(null);
    setDrafts({});
    tillTicket.reset();
  }

  const add = (tender: TillTender) => {
    if (terminal.take(tender)) return;
    if (isStoredValueTender(tender)) return setStoredValueTender({ tender, code: '' });
    const result = addTender(lines, dueCents, split, tender, crypto.randomUUID());
    if (!result.ok) {
      tell(result.hint === 'overpaid' ? 'caisse.payment_hint_overpaid' : 'caisse.payment_hint_nothing_due', result.hint === 'overpaid' ? { amount: formatMoney(result.overpaidCents) } : undefined);
      return;
    }
    setLines(result.lines);
    setSplit(result.split);
    setTarget({ id: result.lines.at(-1)!.id, fresh: true });
  };

  const press = (key: KeypadKey) => {
    const line = lines.find((candidate) => candidate.id === target?.id);
    if (!line || !target) return;
    const current = line.receivedCents ?? line.amountCents;
    setDraft(line.id, null);
    setLines(typeAmount(lines, dueCents, line.id, pressKey(current, key, target.fresh)));
    setTarget({ id: line.id, fresh: false });
  };

  const outcomeUnknown = submission.status === 'outcome_unknown';
  const recording = submission.status === 'recording' || exchange?.busy === true;
  const gateKey = blocker ? GATE_MESSAGE_KEYS[blocker] : undefined;
  const gateText =
    gateKey &&
    t(gateKey, {
      amount: formatMoney(figures.overpaidCents),
      missing: formatMoney(priced.pricing.promoShortfallCents ?? 0),
      schemes: refusedTenders.map((line) => tenderLineName(line, t)).join(', '),
    });

  if (!ticket.showPayment) {
    return (
      <div className="tv-pay tv-pay--stack">
        <Button onClick={() => void openPanel()} disabled={!canOpen || verifying || notice?.acknowledge === true || exchange?.held === true} testId="pay">
          {verifying ? t('caisse.payment_verifying') : t('caisse.pay', { total: formatMoney(exchange ? exchange.dueCents : priced.totalCents) })}
        </Button>
        {gateText && blocker && !PANEL_BLOCKERS.has(blocker) && canBePaid(ticket) && <Callout tone="warning" testId="pay-blocked">{gateText}</Callout>}
        {/* A payment followed again when the till opened waits on the reader with the panel closed. */}
        {terminal.pendingCents !== null && terminal.view}
        {notice && (
          <Callout
            tone="warning"
            testId="payment-notice"
            key={notice.serial}
            action={
              notice.acknowledge && (
                <Button variant="secondary" size="sm" onClick={() => setNotice(null)} testId="payment-notice-acknowledge">
                  {t('caisse.price_change_acknowledge')}
                </Button>
              )
            }
          >
            {t(notice.key, notice.values)}
          </Callout>
        )}
      </div>
    );
  }

  const open = (
    <div className="tv-pay tv-pay--stack tv-pay--open" data-testid="payment-panel">
      <dl className="tv-pay__figures">
        <dt>{t('caisse.payment_due')}</dt>
        <dd data-testid="payment-due">{formatMoney(figures.dueCents)}</dd>
        <dt>{t('caisse.payment_paid')}</dt>
        <dd>{formatMoney(figures.paidCents)}</dd>
        <dt>{t('caisse.payment_remaining')}</dt>
        <dd data-testid="payment-remaining">{formatMoney(figures.remainingCents)}</dd>
        {figures.changeCents > 0 && (
          <>
            <dt>{t('caisse.payment_change_label')}</dt>
            <dd data-testid="payment-change">{formatMoney(figures.changeCents)}</dd>
          </>
        )}
      </dl>
      <HStack gap="sm" wrap>
        {tenders.options.map(({ tender }) => (
          <Button
            key={tender}
            variant="outline"
            onClick={() => add(tender)}
            disabled={outcomeUnknown || recording || (tender === 'terminal' && !terminal.usable)}
            testId={`tender-${tender}`}
          >
            {t(TILL_TENDER_LABEL_KEYS[tender])}
          </Button>
        ))}
      </HStack>
      {tenders.loadFailed && <Callout tone="warning" testId="payment-tenders-load-error">{t('payment_tenders.load_error')}</Callout>}
      {terminal.view}
      <SplitControl split={split} onChange={setSplit} disabled={outcomeUnknown || figures.remainingCents === 0} />
      {storedValueTender && (
        <StoredValueTender
          key={`${storedValueTender.tender}:${storedValueTender.code}`}
          tender={storedValueTender.tender}
          initialCode={storedValueTender.code}
          lines={lines}
          remainingCents={figures.remainingCents}
          customerId={ticket.customer?.id ?? null}
          sellsGiftCard={sellsGiftCard(ticket.cart)}
          onAdd={(line) => {
            setLines([...lines, line]);
            setStoredValueTender(null);
          }}
          onClose={() => setStoredValueTender(null)}
        />
      )}
      <ul className="tv-pay__lines">
        <TradeInPaymentLine drafts={ticket.tradeIn} />
        {lines.map((line) => (
          <TenderLine
            key={line.id}
            line={line}
            dueCents={dueCents}
            lines={lines}
            draft={drafts[line.id] ?? null}
            onDraft={(text) => setDraft(line.id, text)}
            locked={outcomeUnknown || recording}
            targeted={target?.id === line.id}
            onTarget={() => setTarget({ id: line.id, fresh: true })}
            onChange={terminal.changeLines}
          />
        ))}
      </ul>
      {target && lines.some((line) => line.id === target.id) && !outcomeUnknown && (
        <div className="tv-pay__keypad" role="group" aria-label={t('caisse.payment_keypad')}>
          {KEYPAD.map((key) => (
            <Button key={key} variant="outline" size="sm" onClick={() => press(key)} testId={`keypad-${key}`}>
              {key === 'back' ? '⌫' : key}
            </Button>
          ))}
          <Button variant="ghost" size="sm" onClick={() => press('clear')}>
            {t('caisse.payment_keypad_clear')}
          </Button>
        </div>
      )}
      {figures.overpaidCents > 0 && lines.at(-1)?.method !== 'terminal' && (
        <Button variant="link" onClick={() => setLines(reduceLastLine(lines, dueCents))} testId="reduce-overpaid">
          {t('caisse.payment_reduce_overpaid', { amount: formatMoney(figures.overpaidCents) })}
        </Button>
      )}
      {cashLimit !== null && figures.cashTakenCents > cashLimit && (
        <Callout tone="warning" testId="cash-limit">
          <Text>{t('caisse.cash_limit_title')}</Text>
          <Text>{t('caisse.cash_limit_body', { limit: formatMoney(cashLimit), cash: formatMoney(figures.cashTakenCents) })}</Text>
          <Button variant="link" onClick={() => setLines(trimCashTo(lines, cashLimit))}>
            {t('caisse.cash_limit_apply', { limit: formatMoney(cashLimit) })}
          </Button>
        </Callout>
      )}
      {notice && <Callout tone="warning" testId="payment-notice" key={notice.serial}>{t(notice.key, notice.values)}</Callout>}
      {gateText && <Callout tone="warning" testId="payment-gate">{gateText}</Callout>}
      <div className="tv-pay__footer">
        <Button onClick={() => void record()} disabled={blocker !== null || recording || exchange?.held === true} testId="record-sale">
          {recording ? t('caisse.payment_recording') : outcomeUnknown ? t('caisse.payment_confirm_again') : t('caisse.payment_record')}
        </Button>
        {!outcomeUnknown && (
          <Button variant="ghost" onClick={closePanel} disabled={recording} testId="close-payment">
            {t('caisse.payment_back')}
          </Button>
        )}
      </div>
      <Dialog
        open={outcomeUnknown}
        onClose={() => {}}
        title={t('caisse.sale_outcome_unknown_title')}
        footer={
          <HStack gap="sm">
            <Button variant="secondary" tone="negative" onClick={abandon} testId="abandon-sale">
              {t('caisse.sale_abandon')}
            </Button>
            <Button onClick={() => void record()} disabled={recording} testId="retry-sale">
              {t('caisse.payment_confirm_again')}
            </Button>
          </HStack>
        }
      >
        <Text>{t('caisse.sale_outcome_unknown')}</Text>
      </Dialog>
    </div>
  );
  return openHost ? createPortal(open, openHost) : open;
}
