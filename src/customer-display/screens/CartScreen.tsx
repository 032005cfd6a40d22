import { useEffect, useRef } from 'react';
import type { CartScreen as CartData, DisplayLine, PaymentScreen as PaymentData } from '../protocol';
import { bigFigureSize, cartFigure, paymentFigure, reductionPercent, type BigFigure } from './figures';
import { useDisplayKit } from './display-context';

// Hyphenated words ("VTT-électrique", "29-pouces") stay whole.
const keepHyphenatedWords = (text: string) => text.replace(/([\p{L}\d])-(?=[\p{L}\d])/gu, '$1\u2011');

function LineRow({ line, highlighted, tall }: { line: DisplayLine; highlighted: boolean; tall: boolean }) {
  const kit = useDisplayKit();
  const row = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (!highlighted) return;
    const element = row.current;
    if (!element) return;
    // Scrolled to once it has expanded in, so the whole row shows.
    const reveal = () => element.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
    element.addEventListener('animationend', reveal, { once: true });
    const fallback = setTimeout(reveal, 400);
    return () => {
      element.removeEventListener('animationend', reveal);
      clearTimeout(fallback);
    };
  }, [highlighted]);
  const percent = reductionPercent(line.reductionCents, line.grossTtcCents);
  const name = line.role === 'deposit' ? kit.t('line_deposit') : keepHyphenatedWords(line.label);
  return (
    <li
      ref={row}
      className="cd-line"
      data-key={line.key}
      data-highlight={highlighted || undefined}
      style={{ minHeight: kit.u(tall ? 152 : 112), paddingInline: kit.u(32) }}
    >
      <div className="cd-line__text">
        <div className="cd-line__name" style={{ fontSize: kit.text(36) }}>
          {name}
        </div>
        {line.role === 'balance' && (
          <div className="cd-line__sub" style={{ fontSize: kit.text(24) }}>
            {kit.t('line_balance')}
          </div>
        )}
        <div className="cd-line__detail" style={{ fontSize: kit.text(24) }}>
          {line.referenceUnitTtcCents !== undefined && line.unitTtcCents !== null && (
            <span className="cd-line__reference">
              <s>{kit.money(line.referenceUnitTtcCents)}</s> → {kit.money(line.unitTtcCents)}
            </span>
          )}
          {line.quantity > 1 && (
            <span className="cd-line__quantity" key={`q${line.quantity}`}>
              {line.quantity} ×{line.unitTtcCents !== null ? ` ${kit.money(line.unitTtcCents)}` : ''}
            </span>
          )}
        </div>
      </div>
      <div className="cd-line__amounts">
        {percent !== null && (
          <div className="cd-line__discount" style={{ fontSize: kit.text(22) }}>
            <span className="cd-badge">−{kit.percent(percent)}</span>
            <s>{kit.money(line.grossTtcCents)}</s>
          </div>
        )}
        <div className="cd-line__net" key={`n${line.netTtcCents}`} style={{ fontSize: kit.text(36) }}>
          {kit.money(line.netTtcCents)}
        </div>
      </div>
    </li>
  );
}

function Row({ label, cents, negative }: { label: string; cents: number; negative?: boolean }) {
  const kit = useDisplayKit();
  return (
    <div className="cd-total-row" style={{ fontSize: kit.text(28) }}>
      <span>{label}</span>
      <span>{negative ? `−${kit.money(Math.abs(cents))}` : kit.money(cents)}</span>
    </div>
  );
}

function Figure({ figure, ecoPartCents }: { figure: BigFigure; ecoPartCents: number }) {
  const kit = useDisplayKit();
  const amount = kit.money(figure.cents);
  return (
    <div className="cd-figure" data-instruction={figure.instruction || undefined}>
      <div className="cd-figure__label" style={{ fontSize: kit.text(figure.instruction ? 44 : 32) }}>
        {kit.t(figure.label)}
      </div>
      <div className="cd-figure__amount" style={{ fontSize: kit.text(bigFigureSize(amount)) }}>
        {amount}
      </div>
      {figure.ecoNote && ecoPartCents > 0 && (
        <div className="cd-figure__note" style={{ fontSize: kit.text(22) }}>
          {kit.t('eco_part', { amount: kit.money(ecoPartCents) })}
        </div>
      )}
      {figure.prompt && (
        <div className="cd-figure__prompt" style={{ fontSize: kit.text(24) }}>
          {kit.t('payment_prompt')}
        </div>
      )}
    </div>
  );
}

const REDUCTION_LABEL = { promo_code: 'reduction_promo_code', manual_discount: 'reduction_manual', deposit_paid: 'reduction_deposit_paid' } as const;

function paymentLabel(payment: PaymentData['payments'][number], t: ReturnType<typeof useDisplayKit>['t']): string {
  if ((payment.method === 'card' || payment.method === 'terminal') && payment.cardLast4) {
    return payment.cardBrand
      ? t('pay_card_brand_last4', { brand: payment.cardBrand, last4: payment.cardLast4 })
      : t('pay_card_last4', { last4: payment.cardLast4 });
  }
  return payment.schemeLabel ?? t(`pay_method_${payment.method}`);
}

function Ledger({ screen }: { screen: PaymentData }) {
  const kit = useDisplayKit();
  if (screen.payments.length === 0 && !screen.terminalPending) return null;
  return (
    <div className="cd-ledger">
      <Row label={kit.t(screen.tradeIn ? 'payment_remaining' : 'total')} cents={screen.dueCents} />
      <div className="cd-ledger__heading" style={{ fontSize: kit.text(22) }}>
        {kit.t('pay_heading')}
      </div>
      {screen.payments.map((payment) => (
        <div key={payment.key} className="cd-total-row" data-method={payment.method} style={{ fontSize: kit.text(26) }}>
          <span>{paymentLabel(payment, kit.t)}</span>
          <span>{kit.money(payment.amountCents)}</span>
        </div>
      ))}
      {screen.terminalPending && (
        <div className="cd-total-row cd-ledger__pending" style={{ fontSize: kit.text(26) }}>
          <span>
            {kit.t('pay_method_card')} · {kit.t('pay_pending')}
          </span>
          <span>{kit.money(screen.terminalPendingCents)}</span>
        </div>
      )}
      {screen.payments.length > 1 && (
        <>
          <hr className="cd-ledger__separator" />
          {screen.changeCents > 0 ? (
            <Row label={kit.t('ledger_received')} cents={screen.receivedCents} />
          ) : (
            <Row label={kit.t('ledger_paid')} cents={screen.paidCents} />
          )}
        </>
      )}
    </div>
  );
}

/** The cart and the payment stage: lines on the left, the total panel on the right. */
export function CartScreen({ screen, highlight }: { screen: CartData | PaymentData; highlight: string | null }) {
  const kit = useDisplayKit();
  const { totals, returned, tradeIn } = screen;
  const entries = screen.lines.length + (returned ? 1 : 0);
  const figure = screen.type === 'payment' ? paymentFigure(screen) : cartFigure(screen);
  return (
    <div className="cd-cart" data-screen={screen.type} style={{ paddingInline: kit.u(64), gap: kit.u(48) }}>
      <ul className="cd-lines">
        {returned && (
          <li className="cd-line cd-line--returned" style={{ minHeight: kit.u(entries <= 4 ? 152 : 112), paddingInline: kit.u(32) }}>
            <div className="cd-line__name" style={{ fontSize: kit.text(36) }}>
              {kit.t('return_amount')}
            </div>
            <div className="cd-line__net" style={{ fontSize: kit.text(36) }}>
              −{kit.money(returned.refundCents)}
            </div>
          </li>
        )}
        {screen.lines.map((line) => (
          <LineRow key={line.key} line={line} highlighted={line.key === highlight} tall={entries <= 4} />
        ))}
      </ul>
      <aside className="cd-panel" style={{ width: kit.u(640), padding: kit.u(40) }}>
        {totals.reductions.length > 0 && (
          <>
            <Row label={kit.t('subtotal')} cents={totals.subtotalCents} />
            {totals.reductions.map((reduction, index) => (
              <Row
                key={index}
                label={kit.t(REDUCTION_LABEL[reduction.kind], { code: reduction.label })}
                cents={reduction.amountCents}
                negative
              />
            ))}
          </>
        )}
        {tradeIn && (
          <>
            <Row label={kit.t('total')} cents={totals.totalTtcCents} />
            {tradeIn.objects.map((object) => (
              <Row key={object.key} label={kit.t('trade_in_object', { object: object.label || kit.t(`trade_in_kinds.${object.kind ?? 'other'}`) })} cents={object.valueCents} negative />
            ))}
          </>
        )}
        {screen.type === 'payment' && <Ledger screen={screen} />}
        <Figure figure={figure} ecoPartCents={totals.ecoPartCents} />
      </aside>
    </div>
  );
}
