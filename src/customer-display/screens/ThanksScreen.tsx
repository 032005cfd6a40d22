import type { DisplayShopSettings, DoneScreen as DoneData } from '../protocol';
import { checkMarkSize, thanksSize } from './figures';
import { QrCode } from './QrCode';
import { useDisplayKit } from './display-context';

export function ThanksScreen({ screen, settings }: { screen: DoneData; settings: DisplayShopSettings }) {
  const kit = useDisplayKit();
  const message = settings.thanksMessage ?? kit.t('done_thanks');
  const extras = [settings.reviewUrl, screen.creditNote, screen.changeCents > 0 ? true : null].filter(Boolean).length;
  const check = checkMarkSize(extras);
  return (
    <div className="cd-thanks" data-screen="thanks" style={{ gap: kit.u(24), paddingInline: kit.u(64) }}>
      {check !== null && (
        <svg className="cd-check" data-size={check} width={kit.u(check)} height={kit.u(check)} viewBox="0 0 24 24" aria-hidden="true">
          <circle cx="12" cy="12" r="11" />
          <path d="M6.5 12.5l3.5 3.5 7.5-8" />
        </svg>
      )}
      <div className="cd-thanks__message" data-size={thanksSize(message)} style={{ fontSize: kit.text(thanksSize(message)) }}>
        {message}
      </div>
      <div style={{ fontSize: kit.text(28) }}>{kit.t('done_receipt_number', { number: screen.receiptNumber })}</div>
      <div className="cd-thanks__total" style={{ fontSize: kit.text(36) }}>
        {kit.t(screen.kind === 'return' ? 'return_amount' : 'done_total')} <strong>{kit.money(screen.totalTtcCents)}</strong>
      </div>
      {screen.changeCents > 0 && (
        <div style={{ fontSize: kit.text(36) }}>
          {kit.t('done_change')} <strong>{kit.money(screen.changeCents)}</strong>
        </div>
      )}
      {(screen.tradeInReturned ?? []).map((object, index) => (
        <div key={index} style={{ fontSize: kit.text(26) }}>
          {kit.t('trade_in_returned', { object })}
        </div>
      ))}
      {screen.creditNote && (
        <div className="cd-credit" style={{ padding: kit.u(24) }}>
          <div style={{ fontSize: kit.text(28) }}>{kit.t('done_credit_note')}</div>
          <div className="cd-credit__code" style={{ fontSize: kit.text(44) }}>
            {screen.creditNote.code}
          </div>
          <div style={{ fontSize: kit.text(26) }}>{kit.t('done_credit_remaining', { amount: kit.money(screen.creditNote.remainingCents) })}</div>
        </div>
      )}
      {settings.reviewUrl && (
        <div className="cd-review" style={{ gap: kit.u(16) }}>
          <QrCode text={settings.reviewUrl} size={kit.u(220)} label={kit.t('review_scan')} />
          <div>
            <div style={{ fontSize: kit.text(28) }}>{kit.t('review_scan')}</div>
            {settings.reviewCaption && <div style={{ fontSize: kit.text(22) }}>{settings.reviewCaption}</div>}
          </div>
        </div>
      )}
    </div>
  );
}
