import { useState } from 'react';
import type { DisplaySnapshot, DoneScreen as DoneData } from '../protocol';
import { choiceButtons, doneView, FRESH_DONE_PROGRESS, WAITING_VIEWS, type DoneProgress } from './done-rules';
import { EmailEntry } from './EmailEntry';
import { Frame } from './Frame';
import { QrCode } from './QrCode';
import { ThanksScreen } from './ThanksScreen';
import { useDisplayKit } from './display-context';

function Waiting({ title, address, onEdit }: { title: string; address?: string; onEdit?: () => void }) {
  const kit = useDisplayKit();
  return (
    <div className="cd-centre" data-screen="waiting">
      <span className="cd-spinner" aria-hidden="true" style={{ width: kit.u(96), height: kit.u(96) }} />
      <h1 style={{ fontSize: kit.text(56) }}>{title}</h1>
      {address && <div style={{ fontSize: kit.text(32) }}>{address}</div>}
      {onEdit && (
        <button type="button" className="cd-link" style={{ fontSize: kit.text(28), minHeight: kit.target(56) }} onClick={onEdit}>
          {kit.t('wait_edit')}
        </button>
      )}
    </div>
  );
}

/** The end of a sale or return: the receipt choice and its follow-up, then the thanks screen. Keyed by `doneId`. */
export function DoneScreen({ screen, shop, country }: { screen: DoneData; shop: DisplaySnapshot['shop']; country: string | null }) {
  const kit = useDisplayKit();
  const [progress, setProgress] = useState<DoneProgress>(FRESH_DONE_PROGRESS);
  const [lastAddress, setLastAddress] = useState<string | null>(null);
  const update = (change: Partial<DoneProgress>) => setProgress((was) => ({ ...was, ...change }));
  const { receipt, doneId } = screen;
  const view = doneView(receipt, progress);
  const active = () => kit.send({ v: 1, type: 'receipt-active', doneId });

  const body = (() => {
    switch (view) {
      case 'qr':
        return (
          <div className="cd-centre" data-screen="qr">
            <QrCode text={receipt.qrUrl!} size={kit.u(480)} label={kit.t('qr_title')} />
            <h1 style={{ fontSize: kit.text(48) }}>{kit.t('qr_title')}</h1>
            <p style={{ fontSize: kit.text(26) }}>{kit.t('qr_hint')}</p>
            <button type="button" className="cd-button" style={{ fontSize: kit.text(30), minHeight: kit.target(88) }} onClick={() => update({ qrDone: true })}>
              {kit.t('qr_done')}
            </button>
          </div>
        );
      case 'wait-qr':
        return <Waiting title={kit.t('wait_qr_title')} />;
      case 'wait-generic':
        return <Waiting title={kit.t('wait_generic_title')} />;
      case 'wait-sending':
        return <Waiting title={kit.t('wait_sending_title')} />;
      case 'wait-verify':
        return (
          <Waiting
            title={kit.t('wait_verify_title')}
            address={receipt.email?.address ?? lastAddress ?? undefined}
            onEdit={() => update({ editing: true, entering: true, emailSubmitted: false, choiceSent: false })}
          />
        );
      case 'sent':
        return (
          <div className="cd-centre" data-screen="sent">
            <h1 style={{ fontSize: kit.text(64) }}>{kit.t('sent_title')}</h1>
            <div style={{ fontSize: kit.text(32) }}>{receipt.email?.address}</div>
          </div>
        );
      case 'email-entry':
        return (
          <EmailEntry
            initial={lastAddress ?? receipt.email?.address ?? ''}
            consentOffered={receipt.consentOffered}
            country={country}
            onActive={active}
            onCancel={(address) => {
              setLastAddress(address);
              update({ entering: false, editing: false, entryCancelled: receipt.mode === 'email' });
            }}
            onConfirm={(email, marketingOptIn) => {
              setLastAddress(email);
              kit.send({ v: 1, type: 'receipt-email', doneId, email, marketingOptIn });
              update({ entering: false, editing: false, emailSubmitted: true, choiceSent: true });
            }}
          />
        );
      case 'choice':
        return (
          <div className="cd-choice" data-screen="choice" style={{ gap: kit.u(32), paddingInline: kit.u(64) }}>
            <h1 style={{ fontSize: kit.text(56) }}>{kit.t('receipt_prompt')}</h1>
            {screen.changeCents > 0 && (
              <div className="cd-choice__change" style={{ fontSize: kit.text(36) }}>
                {kit.t('done_change')} <strong>{kit.money(screen.changeCents)}</strong>
              </div>
            )}
            <div className="cd-choice__buttons" style={{ gap: kit.u(24) }}>
              {choiceButtons(receipt.offered).map((mode) => (
                <button
                  key={mode}
                  type="button"
                  className="cd-choice__button"
                  data-mode={mode}
                  style={{ minHeight: kit.target(200), padding: kit.u(32) }}
                  onClick={() => {
                    if (mode === 'email') return update({ entering: true, entryCancelled: false });
                    kit.send({ v: 1, type: 'receipt-choice', doneId, mode });
                    update({ choiceSent: true });
                  }}
                >
                  <span style={{ fontSize: kit.text(40) }}>{kit.t(`choice_${mode}`)}</span>
                  <span className="cd-choice__hint" style={{ fontSize: kit.text(24) }}>
                    {kit.t(`choice_${mode}_hint`)}
                  </span>
                </button>
              ))}
            </div>
          </div>
        );
      case 'thanks':
        return <ThanksScreen screen={screen} settings={shop.settings} />;
    }
  })();

  return (
    <Frame shop={shop} stage={view === 'thanks' ? null : kit.t('stage_ticket')} picker={!WAITING_VIEWS.has(view)}>
      {body}
    </Frame>
  );
}
