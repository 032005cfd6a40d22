import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import {
  emptyDrawing,
  encodeDrawing,
  hasEnoughInk,
  SignaturePad,
  subscribeTypedStatus,
  typedStatus,
  type SignatureDrawing,
  type SignatureMethod,
} from '../../components/SignaturePad';
import type { SignatureScreen as SignatureData } from '../protocol';
import { createActivityThrottle } from './signature-activity';
import { useDisplayKit } from './display-context';

const KINDS = new Set(['work_order_intake', 'quote_acceptance', 'work_order_pickup', 'bike_handover', 'equipment_handover', 'trade_in_attestation']);

type Problem = 'signature_need_ink' | 'signature_need_consent' | 'cancel';

/** The customer reads what they sign and signs it, drawn or typed. Keyed by `requestId`. */
export function SignatureScreen({ screen }: { screen: SignatureData }) {
  const kit = useDisplayKit();
  const signer = screen.guardianName?.trim() ? screen.guardianName : screen.signerName;
  const status = useSyncExternalStore(subscribeTypedStatus, () => typedStatus(signer));
  const typingUnavailable = status === 'unsupported' || status === 'failed';
  const [chosen, setChosen] = useState<SignatureMethod>('drawn');
  const method: SignatureMethod = typingUnavailable ? 'drawn' : chosen;
  const [drawing, setDrawing] = useState<SignatureDrawing>(() => emptyDrawing());
  const [consent, setConsent] = useState(false);
  const [problem, setProblem] = useState<Problem | null>(null);
  const [submitted, setSubmitted] = useState(false);
  const [moreBelow, setMoreBelow] = useState(false);
  const summaryBox = useRef<HTMLDivElement>(null);
  const mayReportActivity = useMemo(() => createActivityThrottle(), []);
  const { requestId } = screen;

  const measure = () => {
    const box = summaryBox.current;
    if (box) setMoreBelow(box.scrollTop + box.clientHeight < box.scrollHeight - 2);
  };
  useEffect(measure, [screen.summary]);

  if (screen.waiting || submitted) {
    return (
      <div className="cd-centre" data-screen="signature-wait">
        <span className="cd-spinner" aria-hidden="true" style={{ width: kit.u(96), height: kit.u(96) }} />
        <h1 style={{ fontSize: kit.text(48) }}>{kit.t('signature_wait_title')}</h1>
        <div style={{ fontSize: kit.text(32) }}>{signer}</div>
      </div>
    );
  }

  const ready = method === 'drawn' ? hasEnoughInk(drawing) && consent : status === 'ready' && consent;
  const submit = () => {
    if (method === 'drawn' && !hasEnoughInk(drawing)) return setProblem('signature_need_ink');
    if (method === 'typed' && status !== 'ready') return;
    if (!consent) return setProblem('signature_need_consent');
    kit.send(
      method === 'typed'
        ? { v: 1, type: 'signature-submit', requestId, method: 'typed' }
        : { v: 1, type: 'signature-submit', requestId, method: 'drawn', signature: encodeDrawing(drawing) },
    );
    setSubmitted(true);
  };
  const [first, ...rest] = screen.summary.split('\n');
  const guardian = screen.guardianName?.trim() ? screen.guardianName : null;
  const names = { name: screen.signerName, guardian: guardian ?? '' };

  return (
    <div className="cd-signature" data-screen="signature" style={{ gap: kit.u(40), padding: kit.u(48) }}>
      <div className="cd-signature__column" style={{ gap: kit.u(20) }}>
        {KINDS.has(screen.kind) && (
          <>
            <h1 style={{ fontSize: kit.text(44) }}>{kit.t(`signature_act_${screen.kind}`)}</h1>
            <p style={{ fontSize: kit.text(26) }}>{kit.t(`signature_effect_${screen.kind}`)}</p>
          </>
        )}
        <div className="cd-signature__summary" ref={summaryBox} onScroll={measure} style={{ maxHeight: kit.u(220), fontSize: kit.text(22), padding: kit.u(20) }}>
          <div className="cd-signature__title">{screen.title}</div>
          <div>
            <strong>{first}</strong>
          </div>
          {rest.map((line, index) => (
            <div key={index}>{line}</div>
          ))}
        </div>
        {moreBelow && <div style={{ fontSize: kit.text(20) }}>{kit.t('signature_scroll_hint')}</div>}
        <div className="cd-signature__methods" role="radiogroup" aria-label={kit.t('signature_method_label')} style={{ fontSize: kit.text(24) }}>
          <span>{kit.t('signature_method_label')}</span>
          {(['drawn', 'typed'] as const).map((option) => (
            <button
              key={option}
              type="button"
              role="radio"
              aria-checked={method === option}
              disabled={option === 'typed' && typingUnavailable}
              className="cd-key"
              style={{ minHeight: kit.target(64) }}
              onClick={() => {
                setChosen(option);
                setProblem(null);
              }}
            >
              {kit.t(`signature_method_${option}`)}
            </button>
          ))}
        </div>
        {typingUnavailable && (
          <div className="cd-note" style={{ fontSize: kit.text(20) }}>
            {kit.t(status === 'unsupported' ? 'signature_typed_unsupported' : 'signature_typed_failed')}
          </div>
        )}
      </div>
      <div className="cd-signature__column" style={{ gap: kit.u(20) }}>
        <SignaturePad
          value={drawing}
          onChange={(next) => {
            setDrawing(next);
            setProblem(null);
          }}
          onStrokeStart={() => {
            if (mayReportActivity()) kit.send({ v: 1, type: 'signature-active', requestId });
          }}
          signerName={screen.signerName}
          guardianName={guardian ?? undefined}
          method={method}
          typedReady={status === 'ready'}
          label={kit.t(guardian ? 'signature_pad_guardian' : 'signature_pad', names)}
          signerLine={kit.t(guardian ? 'signature_signer_guardian' : 'signature_signer', names)}
          tooShortHint={kit.t('signature_pad_too_short')}
          clearLabel={kit.t('signature_clear')}
          placeholder={kit.t('signature_pad_placeholder')}
        />
        <label className="cd-consent" style={{ fontSize: kit.text(24), minHeight: kit.target(56) }}>
          <input
            type="checkbox"
            checked={consent}
            onChange={(event) => {
              setConsent(event.target.checked);
              setProblem(null);
            }}
          />
          {screen.consentText}
        </label>
        {problem && problem !== 'cancel' && (
          <div className="cd-error" role="alert" style={{ fontSize: kit.text(24) }}>
            {kit.t(problem)}
          </div>
        )}
        {problem === 'cancel' ? (
          <div className="cd-key-row" role="alertdialog" aria-label={kit.t('signature_cancel_question')}>
            <span style={{ fontSize: kit.text(28) }}>{kit.t('signature_cancel_question')}</span>
            <button type="button" className="cd-key" style={{ minHeight: kit.target(72) }} onClick={() => kit.send({ v: 1, type: 'signature-cancel', requestId })}>
              {kit.t('signature_cancel_yes')}
            </button>
            <button type="button" className="cd-key" data-tone="primary" style={{ minHeight: kit.target(72) }} onClick={() => setProblem(null)}>
              {kit.t('signature_cancel_no')}
            </button>
          </div>
        ) : (
          <div className="cd-key-row">
            <button type="button" className="cd-key" data-tone="quiet" style={{ minHeight: kit.target(88), fontSize: kit.text(28) }} onClick={() => setProblem('cancel')}>
              {kit.t('key_cancel')}
            </button>
            <button
              type="button"
              className="cd-key cd-signature__submit"
              data-tone="primary"
              // Shown inactive until ready, yet pressable: a press says what is missing.
              data-ready={ready || undefined}
              style={{ minHeight: kit.target(88), fontSize: kit.text(28) }}
              onClick={submit}
            >
              {kit.t('signature_submit')}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
