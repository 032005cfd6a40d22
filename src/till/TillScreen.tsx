import { countryProfileOf, type ProductRecord, type ProductVariantRecord } from '@tarvo/caisse-core';
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text, TextInput } from '../components';
import { formatMoney } from '../money';
import { feedback } from '../services/feedback.service.ts';
import { useEstablishmentProfile } from '../services/session-queries.ts';
import { useNavigation } from '../shell/navigation-state';
import { useSessionLookup } from '../cash/cash.api.ts';
import { CashDialogsProvider, useCashDialogs } from '../cash/CashDialogs';
import { targetRoute } from '../closures/closure-route.ts';
import { ClosedRegister } from '../cash/ClosedRegister';
import { showsClosedRegister } from '../cash/session-model.ts';
import { usePermissions } from '../permissions/use-permissions.ts';
import { CataloguePanel } from '../catalogue/panel/CataloguePanel';
import { useCatalogue, useUnchangedCatalogue } from '../catalogue/products.api.ts';
import { useShopCategories } from '../catalogue/taxonomy/taxonomy.api.ts';
import { useRulePricing } from '../pricing/use-rule-pricing.ts';
import { HeldStrip } from './HeldStrip';
import { LineEditor } from './LineEditor';
import { PackChoice, packOptions } from './PackChoice';
import { PaymentPanel, type ScannedCode } from './payment/PaymentPanel';
import { ticketLocked } from './payment/sale-submission.ts';
import { ticketLockedBySubmission, useTillSubmission } from './payment/submission-store.ts';
import { PriceCheckDialog } from './price-check/PriceCheckDialog';
import { useTillKeys } from './keys/use-till-keys.ts';
import { refuseChange } from './refuse-change.ts';
import { SCAN_THROUGH_ATTRIBUTE } from './scan/scan-reader.ts';
import { addArticle, addPack, quantitiesOnTicket, takeCataloguePrices, type CartResult, type PackDraft } from './ticket/cart.ts';
import type { TicketState } from './ticket/ticket-state.ts';
import { ticketMinimumAge } from './ticket/age-check.ts';
import { heldListOf } from './ticket/held-tickets.ts';
import type { EditTarget } from './ticket/line-edit.ts';
import { ticketLeaveSource, tillTicket, useTillTicket } from './ticket/till-ticket.ts';
import { TicketCustomerSlot } from '../customers/picker/TicketCustomerSlot';
import { TicketDiscount } from './TicketDiscount';
import { TicketPromo } from './TicketPromo';
import { TradeInSlot } from './trade-in/TradeInSlot';
import { TicketVatRow } from './vat/TicketVatRow';
import { TicketLines } from './TicketLines';
import { useTillSession } from './till-session.ts';
import { usePricedTicket } from './use-priced-ticket.ts';
import { useTerminalAtTill } from './terminal/use-terminal-at-till.ts';
import { TicketClearGuard } from './terminal/TicketClearGuard';
import { useTillScans, type ScanMessage } from './use-till-scans.ts';
import { GiftCardTile } from './gift-card/GiftCardTile';
import { ReturnCheckout } from './returns/ReturnCheckout';
import { ReturnDone, useRecordedReturn } from './returns/ReturnDone';
import { ReturnPanel } from './returns/ReturnPanel';
import { useReturnByCode } from './returns/use-start-return.ts';
import './till.css';

/** Puts an article or a pack on the ticket with its cue; false, saying why, when it is refused. */
function putOnTicket(add: (ticket: TicketState) => CartResult, name: string): boolean {
  if (ticketLockedBySubmission()) {
    refuseChange('locked', name);
    return false;
  }
  const result = add(tillTicket.getState().ticket);
  if (!result.ok) {
    refuseChange(result.reason, name);
    return false;
  }
  tillTicket.replaceTicket(result.ticket);
  feedback.play('itemAdded');
  return true;
}

const addToTicket = (product: ProductRecord, variant: ProductVariantRecord | null) =>
  putOnTicket((ticket) => addArticle(ticket, product, variant), variant ? `${product.name} - ${variant.label}` : product.name);
const addPackToTicket = (draft: PackDraft) => putOnTicket((ticket) => addPack(ticket, draft), draft.product.name);

function scanMessageText(message: ScanMessage, t: (key: string, options?: Record<string, unknown>) => string): string {
  if (message.kind === 'failed') return t('ticket.scan_failed');
  if (message.kind === 'unknown') return t('ticket.scan_unknown');
  if (message.kind === 'text') return t(message.key);
  return message.scan === 'stored_value' ? t('ticket.scan_elsewhere_stored_value') : t('ticket.scan_unknown');
}

/** The till, with its drawer dialogs: the closing counts the held tickets it would drop. */
export function TillScreen() {
  // The count alone: a scan changes the ticket, not this.
  const heldCount = useSyncExternalStore(tillTicket.subscribe, () => {
    const { heldStore, session } = tillTicket.getState();
    return heldListOf(heldStore, session).length;
  });
  const { navigate } = useNavigation();
  return (
    <CashDialogsProvider
      heldTicketCount={heldCount}
      onDepositCheques={() => navigate({ screen: 'cheques' })}
      onOpenLiveReport={() => navigate(targetRoute({ kind: 'live' }))}
    >
      <RegisterHandOff />
      <TillCounter />
    </CashDialogsProvider>
  );
}

/** Opens the drawer dialog the frame's register controls asked for on the way here. */
function RegisterHandOff() {
  const { handOff, takeHandOff } = useNavigation();
  const dialogs = useCashDialogs();
  useEffect(() => {
    const asked = takeHandOff('register');
    if (asked?.action === 'open') dialogs.openDrawer();
    else if (asked?.action === 'end_of_day') dialogs.endOfDay();
  }, [handOff, takeHandOff, dialogs]);
  return null;
}

/** While no drawer is open (or the till cannot tell), the counter shows that in place of the ticket. */
function TillCounter() {
  const lookup = useSessionLookup();
  const live = useEstablishmentProfile().profile?.went_live_at != null;
  if (lookup.state === 'unknown' || (lookup.state === 'none' && showsClosedRegister(lookup, live, false))) {
    return (
      <div className="tv-till tv-till--closed" data-testid="till-screen">
        <ClosedRegister lookup={lookup} />
      </div>
    );
  }
  return <TicketCounter />;
}

/** The drawer's actions at the counter: closing it (with the right) and the end of day. */
function DrawerActions() {
  const { t } = useTranslation();
  const dialogs = useCashDialogs();
  const canClose = usePermissions().has('can_close_session');
  return (
    <HStack gap="sm" className="tv-till__drawer-actions">
      {canClose && (
        <Button variant="ghost" onClick={dialogs.closeDrawer} testId="till-close-drawer">
          {t('session.close_action')}
        </Button>
      )}
      <Button variant="ghost" onClick={dialogs.endOfDay} testId="till-end-of-day">
        {t('end_of_day.title')}
      </Button>
    </HStack>
  );
}

/** The ticket's lines, the scan field, the held tickets, the age reminder and the price check. */
function TicketCounter() {
  const { t } = useTranslation();
  const { navigate, guard } = useNavigation();
  const { ticket, generation } = useTillTicket();
  useEffect(() => guard.register(ticketLeaveSource), [guard]);
  useTerminalAtTill(guard);
  const session = useTillSession();
  const priced = usePricedTicket(ticket);
  const profile = countryProfileOf(useEstablishmentProfile().profile?.legal_country_code);
  const [typed, setTyped] = useState('');
  const [sizeOf, setSizeOf] = useState<ProductRecord | null>(null);
  const [packOf, setPackOf] = useState<ProductRecord | null>(null);
  const [editing, setEditing] = useState<EditTarget | null>(null);
  const catalogue = useCatalogue().data;
  const categories = useShopCategories().data;
  const { displayPrice } = useRulePricing();
  const [priceCheck, setPriceCheck] = useState<{ open: boolean; scan: { code: string; serial: number } | null }>({ open: false, scan: null });
  // The open payment panel takes the catalogue's place, beside the ticket it settles.
  const [paymentHost, setPaymentHost] = useState<HTMLElement | null>(null);

  const sessionId = session.state === 'open' ? session.sessionId : null;
  useEffect(() => tillTicket.syncSession(session), [session.state, sessionId]);
  // A new ticket starts with empty inputs.
  useEffect(() => {
    setTyped('');
    setSizeOf(null);
    setPackOf(null);
    setEditing(null);
  }, [generation]);

  // A fresh catalogue reprices the lines it priced, except while a recording holds the ticket.
  const ticketHeld = ticketLocked(useTillSubmission());
  useEffect(() => {
    if (!catalogue || ticketHeld) return;
    const byId = new Map(catalogue.map((article) => [article.id, article]));
    const current = tillTicket.getState().ticket;
    const repriced = takeCataloguePrices(current, (id) => byId.get(id));
    if (repriced !== current) tillTicket.replaceTicket(repriced);
  }, [catalogue, ticketHeld]);

  const articleOf = (id: string) => catalogue?.find((article) => article.id === id);
  // Stable, so that the catalogue panel's tiles draw again only when their own article changes.
  const onArticle = useCallback((product: ProductRecord, variant: ProductVariantRecord | null) => {
    if (product.type === 'pack' && product.pack) setPackOf(product);
    else if (product.variants.length > 0 && !variant) setSizeOf(product);
    else addToTicket(product, variant);
  }, []);
  const onPick = useCallback((product: ProductRecord) => onArticle(product, null), [onArticle]);
  const held = useMemo(() => {
    const quantities = quantitiesOnTicket({ cart: ticket.cart, packs: ticket.packs });
    return (productId: string, variantId: string | null) => quantities.get(variantId ?? productId) ?? 0;
  }, [ticket.cart, ticket.packs]);
  const [scannedStoredValue, setScannedStoredValue] = useState<ScannedCode | null>(null);
  const returnByCode = useReturnByCode();
  const mayRefund = usePermissions().has('can_refund');
  const scans = useTillScans({
    refusing: priceCheck.open,
    onRefused: (code) => setPriceCheck((current) => ({ open: true, scan: { code, serial: (current.scan?.serial ?? 0) + 1 } })),
    onArticle,
    unchangedCatalogue: useUnchangedCatalogue(),
    onStoredValue: ticket.showPayment ? (code) => setScannedStoredValue((current) => ({ code, serial: (current?.serial ?? 0) + 1 })) : null,
    onTicket: mayRefund ? returnByCode : null,
  });
  const returning = ticket.context?.kind === 'return' ? ticket.context.context : null;
  const returnDone = useRecordedReturn();
  const minimumAge = ticketMinimumAge(ticket, profile);
  const lineCount = ticket.cart.length + ticket.packs.length;
  const counterShown = !ticket.showPayment;
  useTillKeys(counterShown ? { i: () => setPriceCheck({ open: true, scan: null }), ...(lineCount > 0 ? { v: tillTicket.requestReset } : {}) } : null);

  return (
    <div className="tv-till" data-testid="till-screen">
      {ticket.showPayment && <section className="tv-till__payment-area" ref={setPaymentHost} />}
      <section className="tv-till__catalogue" hidden={ticket.showPayment}>
        <HStack gap="sm" className="tv-till__scan">
          <TextInput
            value={typed}
            onChange={setTyped}
            onEnter={() => {
              void scans.submit(typed);
              setTyped('');
            }}
            placeholder={t('ticket.scan_placeholder')}
            aria-label={t('ticket.scan_label')}
            testId="till-scan-field"
            {...{ [SCAN_THROUGH_ATTRIBUTE]: '' }}
          />
          <Button variant="outline" onClick={() => setPriceCheck({ open: true, scan: null })} testId="open-price-check">
            {t('price_check.open')}
          </Button>
          <GiftCardTile onAdd={putOnTicket} />
        </HStack>
        {scans.message && (
          <Callout tone="warning" testId="scan-message">
            <Text>{scanMessageText(scans.message, t)}</Text>
            {scans.message.kind === 'unknown' && (
              <HStack gap="sm">
                <Text>{t('ticket.scan_unknown_detail', { code: scans.message.code })}</Text>
                <Button variant="link" onClick={() => navigate({ screen: 'catalogue', view: 'nouveau' })}>
                  {t('ticket.create_article')}
                </Button>
              </HStack>
            )}
          </Callout>
        )}
        {returning && <ReturnPanel context={returning} />}
        <CataloguePanel
          products={catalogue}
          categories={categories}
          held={held}
          onPick={onPick}
          displayPrice={displayPrice}
          keysActive={counterShown}
        />
      </section>
      <aside className="tv-till__side">
        {minimumAge !== null && (
          <Callout tone="warning" testId="age-banner">
            {t('caisse.age_check_banner', { age: minimumAge })}
          </Callout>
        )}
        <HeldStrip ticket={ticket} totalCents={priced.totalCents} session={session} keysActive={counterShown} />
        <TicketCustomerSlot ticket={ticket} />
        <TicketLines priced={priced} profile={profile} ticket={ticket} onEdit={setEditing} />
        <TicketPromo key={`promo-${generation}`} ticket={ticket} priced={priced} keysActive={counterShown} />
        <TicketDiscount key={generation} ticket={ticket} priced={priced} keysActive={counterShown} />
        <TradeInSlot ticket={ticket} priced={priced} />
        <TicketVatRow ticket={ticket} />
        {/* An empty ticket has no total to show: after a sale, the sale's own total stands alone. */}
        {(lineCount > 0 || ticket.context !== null) && (
          <div className="tv-till__total" data-testid="ticket-total">
            <Text>{t('ticket.total')}</Text>
            <Text>{formatMoney(priced.totalCents)}</Text>
          </div>
        )}
        <div className="tv-till__payment" data-slot="payment-panel">
          {returning ? (
            <ReturnCheckout context={returning} ticket={ticket} priced={priced} paymentHost={paymentHost} scannedStoredValue={scannedStoredValue} />
          ) : returnDone && lineCount === 0 ? (
            <ReturnDone ticket={ticket} priced={priced} />
          ) : (
            <PaymentPanel ticket={ticket} priced={priced} openHost={ticket.showPayment ? paymentHost : null} scannedStoredValue={scannedStoredValue} />
          )}
        </div>
        {lineCount > 0 && (
          <Button variant="ghost" tone="negative" onClick={tillTicket.requestReset} testId="clear-ticket">
            {t('ticket.clear')}
          </Button>
        )}
        <DrawerActions />
      </aside>
      <ResetConfirmation />
      {sizeOf && (
        <SizeChoice
          product={sizeOf}
          onChoose={(variant) => {
            setSizeOf(null);
            addToTicket(sizeOf, variant);
          }}
          onClose={() => setSizeOf(null)}
        />
      )}
      {packOf && (
        <PackChoice
          pack={packOf}
          options={packOptions(packOf, articleOf)}
          onChoose={(draft) => {
            setPackOf(null);
            addPackToTicket(draft);
          }}
          onClose={() => setPackOf(null)}
        />
      )}
      {editing && <LineEditor target={editing} onClose={() => setEditing(null)} />}
      {priceCheck.open && (
        <PriceCheckDialog
          scan={priceCheck.scan}
          customer={ticket.customer}
          onAdd={addToTicket}
          onClose={() => setPriceCheck({ open: false, scan: null })}
        />
      )}
    </div>
  );
}

function ResetConfirmation() {
  const { t } = useTranslation();
  const { resetRequested } = useTillTicket();
  if (resetRequested && TicketClearGuard.applies()) return <TicketClearGuard onCleared={tillTicket.reset} onKeep={tillTicket.cancelResetRequest} />;
  return (
    <Dialog
      open={resetRequested}
      onClose={tillTicket.cancelResetRequest}
      title={t('ticket.clear_title')}
      footer={
        <HStack gap="sm">
          <Button variant="secondary" onClick={tillTicket.cancelResetRequest}>
            {t('ticket.keep')}
          </Button>
          <Button tone="negative" onClick={tillTicket.reset} testId="confirm-clear">
            {t('ticket.clear')}
          </Button>
        </HStack>
      }
    >
      <Text>{t('ticket.clear_body')}</Text>
    </Dialog>
  );
}

/** A scanned article with sizes and no size: the cashier picks one. */
function SizeChoice({ product, onChoose, onClose }: { product: ProductRecord; onChoose: (variant: ProductVariantRecord) => void; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Dialog open onClose={onClose} title={t('ticket.choose_size', { name: product.name })}>
      <div className="tv-till__sizes" onKeyDown={(event) => {
        // 1 … 9 pick the sizes in their order.
        const variant = /^[1-9]$/.test(event.key) && !event.ctrlKey && !event.metaKey && !event.altKey ? product.variants[Number(event.key) - 1] : undefined;
        if (!variant?.for_sale) return;
        event.preventDefault();
        onChoose(variant);
      }}>
        {product.variants.map((variant) => (
          <Button key={variant.id} variant="outline" disabled={!variant.for_sale} onClick={() => onChoose(variant)} testId={`size-${variant.id}`}>
            {variant.label}
          </Button>
        ))}
      </div>
    </Dialog>
  );
}
