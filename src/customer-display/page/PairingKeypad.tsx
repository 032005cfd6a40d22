import { useState, type ReactNode } from 'react';
import type { DisplayTexts } from '../texts';
import { pairWithCode, postPairing, type PairingOutcome } from './pairing';

const CODE_LENGTH = 6;

export interface PairingKeypadProps {
  t: DisplayTexts;
  zoom: number;
  zoomControl: ReactNode;
  onPaired(key: string): void;
  pair?: (code: string) => Promise<PairingOutcome>;
}

/** The 6-digit code shown on the till, typed on a digit pad to pair this device. */
export function PairingKeypad({ t, zoom, zoomControl, onPaired, pair = (code) => pairWithCode(code, postPairing) }: PairingKeypadProps) {
  const [digits, setDigits] = useState('');
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const press = (action: () => void) => () => {
    setError(null);
    action();
  };
  const confirm = async () => {
    if (digits.length !== CODE_LENGTH || checking) return;
    setChecking(true);
    const outcome = await pair(digits);
    setChecking(false);
    if ('key' in outcome) return onPaired(outcome.key);
    setDigits('');
    setError(outcome.error);
  };
  const key = Math.max(56, (96 * zoom) / 100);
  const text = (size: number) => Math.max(14, (20 * zoom) / 100, (size * zoom) / 100);
  const keyStyle = { minWidth: key, minHeight: key, fontSize: text(36) };

  return (
    <main className="cd-pairing" data-screen="pairing">
      <div className="cd-corner">{zoomControl}</div>
      <h1 style={{ fontSize: text(44) }}>{t('pair_title')}</h1>
      <p style={{ fontSize: text(24) }}>{t('pair_hint')}</p>
      <div className="cd-pairing__boxes" aria-label={t('pair_title')} aria-live="polite">
        {Array.from({ length: CODE_LENGTH }, (_, index) => (
          <span key={index} className="cd-pairing__box" style={{ width: key * 0.8, height: key, fontSize: text(40) }}>
            {digits[index] ?? ''}
          </span>
        ))}
      </div>
      <div className="cd-pairing__status" role={error ? 'alert' : 'status'} style={{ fontSize: text(22) }}>
        {checking ? t('pair_checking') : error ? t(error) : ''}
      </div>
      <div className="cd-pairing__pad">
        {[...'123456789'].map((digit) => (
          <button key={digit} type="button" style={keyStyle} onClick={press(() => setDigits((typed) => (typed.length < CODE_LENGTH ? typed + digit : typed)))}>
            {digit}
          </button>
        ))}
        <button type="button" style={keyStyle} onClick={press(() => setDigits((typed) => typed.slice(0, -1)))}>
          {t('key_erase')}
        </button>
        <button type="button" style={keyStyle} onClick={press(() => setDigits((typed) => (typed.length < CODE_LENGTH ? `${typed}0` : typed)))}>
          0
        </button>
        <button type="button" style={keyStyle} data-tone="primary" disabled={digits.length !== CODE_LENGTH || checking} onClick={() => void confirm()}>
          {t('key_confirm')}
        </button>
      </div>
    </main>
  );
}
