import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Text } from '../components';
import { cx } from '../components/cx';
import { playEffect } from '../motion';
import { feedback } from '../services/feedback.service.ts';
import { createPinPad, initialPinPad, keyOf, PIN_LENGTH, type PinKey } from './pin-pad.logic.ts';
import './operator.css';

const LAYOUT: PinKey[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'clear', '0', 'back'];

/** Four digits, sent at the fourth; `submit` rejects with the text to show. */
export function PinPad({ submit }: { submit: (pin: string) => Promise<void> }) {
  const { t } = useTranslation();
  const [state, setState] = useState(initialPinPad);
  const submitRef = useRef(submit);
  submitRef.current = submit;
  const [machine] = useState(() => createPinPad((pin) => submitRef.current(pin), setState, () => feedback.play('actionRefused')));
  const dots = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = keyOf(event.key);
      if (!key) return;
      if (key === 'back') event.preventDefault();
      machine.press(key);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      machine.dispose();
    };
  }, [machine]);
  useLayoutEffect(() => {
    if (state.refusals > 0 && dots.current) playEffect(dots.current, 'shake');
  }, [state.refusals]);

  return (
    <div className="tv-pin-pad" data-testid="pin-pad">
      <div ref={dots} className={cx('tv-pin-pad__dots', state.refused && 'tv-pin-pad__dots--refused')} aria-label={t('operator.pin_label')} role="status">
        {Array.from({ length: PIN_LENGTH }, (_, index) => (
          <span key={index} className={cx('tv-pin-pad__dot', index < state.digits.length && 'tv-pin-pad__dot--filled')} />
        ))}
      </div>
      <Text size="caption" tone="danger" className="tv-pin-pad__error">
        {state.error ?? '\u00a0'}
      </Text>
      <div className="tv-pin-pad__keys">
        {LAYOUT.map((key) => (
          <button
            key={key}
            type="button"
            className={cx('tv-pin-pad__key', (key === 'back' || key === 'clear') && 'tv-pin-pad__key--action')}
            disabled={state.busy}
            onClick={() => machine.press(key)}
            data-testid={`pin-key-${key}`}
            aria-label={key === 'back' ? t('operator.pin_back') : key === 'clear' ? t('operator.pin_clear') : key}
          >
            {key === 'back' ? '⌫' : key === 'clear' ? 'C' : key}
          </button>
        ))}
      </div>
    </div>
  );
}
