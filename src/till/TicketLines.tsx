import type { CountryProfile } from '@tarvo/caisse-core';
import { memo, useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Text, pushToast } from '../components';
import { formatMoney } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { feedback } from '../services/feedback.service.ts';
import { minimumAgeOf } from './ticket/age-check.ts';
import { discountLabel } from './ticket/discount-entry.ts';
import { discountEditable, type EditTarget } from './ticket/line-edit.ts';
import { stepPackQuantity, stepQuantity, undoPackRemoval, undoRemoval, type RemovedLine, type RemovedPack } from './ticket/cart.ts';
import type { PricedTicket } from './ticket/ticket-lines.ts';
import { contextRulesOf, lineIdentity, lineName, type TicketState } from './ticket/ticket-state.ts';
import { ticketLockedBySubmission } from './payment/submission-store.ts';
import { tillTicket } from './ticket/till-ticket.ts';
import { giftCardLineFlag, type GiftCardLineFlag } from './gift-card/gift-card-rules.ts';
import { useGiftCardShop } from './gift-card/use-gift-card-shop.ts';
import { refuseChange } from './refuse-change.ts';
import { HeldBy } from '../customers/picker/HeldBy';

const UNDO_TOAST_MS = 6_000;

type Removal = { kind: 'line'; removed: RemovedLine } | { kind: 'pack'; removed: RemovedPack };

function offerUndo(removal: Removal, name: string, texts: { removed: string; undo: string; taken: string; shelf: string }) {
  pushToast({
    message: texts.removed.replace('{{name}}', name),
    durationMs: UNDO_TOAST_MS,
    testId: 'undo-removal',
    action: {
      label: texts.undo,
      onPress() {
        const current = tillTicket.getState().ticket;
        const result = removal.kind === 'line' ? undoRemoval(current, removal.removed) : undoPackRemoval(current, removal.removed);
        if (result.ok) return tillTicket.replaceTicket(result.ticket);
        feedback.play('actionRefused');
        pushToast({ message: result.reason === 'taken' ? texts.taken : texts.shelf, tone: 'warning' });
      },
    },
  });
}

interface TicketLinesProps {
  priced: PricedTicket;
  ticket: TicketState;
  profile: CountryProfile;
  /** Opens the editor of a cart line, or of a pack's discount. */
  onEdit: (target: EditTarget) => void;
}

interface LineRowProps {
  identity: string;
  name: string;
  quantity: number;
  /** The age the article asks for, or null. */
  minimumAge: number | null;
  ruleLabel: string | null;
  manualPrice: boolean;
  /** The line discount as shown, when reductions apply. */
  discount: string | null;
  /** The operator's ceiling refuses the line discount. */
  discountRefused: boolean;
  /** What is wrong with the gift card the line sells, or null. */
  giftCardFlag?: GiftCardLineFlag | null;
  /** The customer the gift card the line sells is reserved to, or null. */
  reservedTo?: string | null;
  /** What the line comes to net of its discount, or null when the article has no price. */
  amountCents: number | null;
  onEdit: (target: EditTarget) => void;
  onStep: (identity: string, name: string, by: number) => void;
}

/**
 * One cart line, drawn from plain values: a scan that adds a line draws that line alone, not the
 * lines already on the ticket.
 */
const LineRow = memo(function LineRow({ identity, name, quantity, minimumAge, ruleLabel, manualPrice, discount, discountRefused, giftCardFlag, reservedTo, amountCents, onEdit, onStep }: LineRowProps) {
  const { t } = useTranslation();
  return (
    <li className="tv-till__line" data-testid="ticket-line">
      <span className="tv-till__line-name">
        <button
          type="button"
          className="tv-till__line-edit"
          onClick={() => onEdit({ kind: 'line', identity })}
          aria-label={t('ticket.edit_line', { name })}
          data-testid="edit-line"
        >
          {name}
        </button>
        {minimumAge !== null && <Badge tone="warning">{t('ticket.age_badge', { age: minimumAge })}</Badge>}
        {ruleLabel && <Badge tone="brand">{ruleLabel}</Badge>}
        {manualPrice && <Badge tone="neutral">{t('ticket.manual_price_badge')}</Badge>}
        {giftCardFlag && <Badge tone="warning">{t(`ticket.gift_card_${giftCardFlag}`)}</Badge>}
        {discount !== null && <Badge tone={discountRefused ? 'warning' : 'brand'}>{discountRefused ? t('ticket.line_discount_refused') : `−${discount}`}</Badge>}
        {reservedTo && <HeldBy customerId={reservedTo} testId="ticket-line-reserved-to" />}
      </span>
      <span className="tv-till__qty">
        <Button variant="icon" size="sm" label={t('ticket.less')} onClick={() => onStep(identity, name, -1)}>
          −
        </Button>
        <span data-testid="line-quantity">{quantity}</span>
        <Button variant="icon" size="sm" label={t('ticket.more')} onClick={() => onStep(identity, name, 1)}>
          +
        </Button>
      </span>
      <span className="tv-till__amount" data-testid="line-amount">
        {amountCents === null ? t('ticket.no_price') : formatMoney(amountCents)}
      </span>
    </li>
  );
});

/** The ticket's lines: cart lines with their steps, then each pack with its components. */
export function TicketLines({ priced, ticket, profile, onEdit }: TicketLinesProps) {
  const { t } = useTranslation();
  const policy = usePermissions().discount;
  const reductions = contextRulesOf(ticket).reductions === 'allowed';
  const pricedLines = priced.pricing.priced.lines;
  const texts = useMemo(() => ({ removed: t('ticket.line_removed'), undo: t('ticket.undo'), taken: t('ticket.undo_taken'), shelf: t('ticket.undo_shelf') }), [t]);
  const cartLines = priced.lines.filter((line) => !line.packGroup);
  const giftCardShop = useGiftCardShop();

  const step = useCallback(
    (identity: string, name: string, by: number) => {
      if (ticketLockedBySubmission()) return refuseChange('locked', name);
      const result = stepQuantity(tillTicket.getState().ticket, identity, by);
      if (!result.ok) return refuseChange(result.reason, name);
      tillTicket.replaceTicket(result.ticket);
      if (result.removed) offerUndo({ kind: 'line', removed: result.removed }, name, texts);
    },
    [texts],
  );
  const stepPack = (key: string, name: string, by: number) => {
    const result = stepPackQuantity(tillTicket.getState().ticket, key, by);
    if (ticketLockedBySubmission()) return refuseChange('locked', name);
    if (!result.ok) return refuseChange(result.reason, name);
    tillTicket.replaceTicket(result.ticket);
    if (result.removed) offerUndo({ kind: 'pack', removed: result.removed }, name, texts);
  };

  if (cartLines.length === 0 && ticket.packs.length === 0) {
    return (
      <div className="tv-till__empty" data-testid="ticket-empty">
        <Text>{t('ticket.empty')}</Text>
      </div>
    );
  }
  return (
    <ol className="tv-till__lines" data-testid="ticket-lines">
      {cartLines.map((line, index) => {
        const refused = priced.pricing.lineDiscountChecks[index]?.ok === false;
        return (
          <LineRow
            key={lineIdentity(line)}
            identity={lineIdentity(line)}
            name={lineName(line)}
            quantity={line.quantity}
            minimumAge={line.product.age_restriction ? minimumAgeOf(line.product.age_restriction, profile) : null}
            ruleLabel={line.rulePrice?.label ?? null}
            manualPrice={line.priceOrigin === 'manual' && !line.soldApart && !line.giftCard}
            discount={reductions && line.lineDiscount ? discountLabel(line.lineDiscount) : null}
            discountRefused={refused}
            giftCardFlag={line.giftCard && giftCardShop ? giftCardLineFlag(line.giftCard, giftCardShop) : null}
            reservedTo={line.giftCard?.customerId ?? null}
            amountCents={line.unit_ttc_cents === null ? null : pricedLines[index]!.grossTtcCents - pricedLines[index]!.lineDiscountCents}
            onEdit={onEdit}
            onStep={step}
          />
        );
      })}
      {ticket.packs.map((pack) => {
        const components = priced.packs.get(pack.key);
        return (
          <li key={pack.key} className="tv-till__line tv-till__line--pack" data-testid="ticket-pack">
            <span className="tv-till__line-name">
              {pack.product.name}
              {discountEditable(ticket, pack, policy) && (
                <Button variant="link" size="sm" onClick={() => onEdit({ kind: 'pack', key: pack.key })} testId="edit-pack-discount">
                  {pack.lineDiscount ? `−${discountLabel(pack.lineDiscount)}` : t('ticket.discount_open')}
                </Button>
              )}
              {reductions && components?.discountRefusal && <Badge tone="warning">{t('ticket.line_discount_refused')}</Badge>}
            </span>
            <span className="tv-till__qty">
              <Button variant="icon" size="sm" label={t('ticket.less')} onClick={() => stepPack(pack.key, pack.product.name, -1)}>
                −
              </Button>
              <span>{pack.quantity}</span>
              <Button variant="icon" size="sm" label={t('ticket.more')} onClick={() => stepPack(pack.key, pack.product.name, 1)}>
                +
              </Button>
            </span>
            <ul className="tv-till__components">
              {components?.lines.map((line) => (
                <li key={line.key}>
                  {lineName(line)} × {line.quantity}
                </li>
              ))}
            </ul>
          </li>
        );
      })}
    </ol>
  );
}
