import { useEffect, useMemo, useReducer, type ReactNode } from 'react';
import { DisplayKitProvider, makeDisplayKit } from '../screens/display-context';
import { ScreenView } from '../screens/ScreenView';
import { applyTillMessage, displayLanguageOf, INITIAL_DISPLAY_STATE, isDisplayLanguage, type DisplayState } from './display-state';
import type { TillLink } from './lan-client';
import { useWindowUnit } from './use-window-unit';

export const PRESENCE_INTERVAL_MS = 5000;

type Action = { kind: 'message'; message: unknown } | { kind: 'language'; language: string };

function reduce(state: DisplayState, action: Action): DisplayState {
  if (action.kind === 'language') return isDisplayLanguage(action.language) ? { ...state, language: action.language } : state;
  return applyTillMessage(state, action.message);
}

/** Follows the till's snapshots on a link and draws them, in the customer's language. */
export function DisplayView({ link, zoom, zoomControl }: { link: TillLink; zoom: number; zoomControl?: ReactNode }) {
  const [state, dispatch] = useReducer(reduce, INITIAL_DISPLAY_STATE);
  const unit = useWindowUnit(zoom);

  useEffect(() => {
    const stop = link.subscribe((message) => dispatch({ kind: 'message', message }));
    link.post({ v: 1, type: 'hello' });
    const presence = setInterval(() => link.post({ v: 1, type: 'presence' }), PRESENCE_INTERVAL_MS);
    const bye = () => link.post({ v: 1, type: 'bye' });
    window.addEventListener('pagehide', bye);
    return () => {
      stop();
      clearInterval(presence);
      window.removeEventListener('pagehide', bye);
    };
  }, [link]);

  const screen = state.snapshot?.screen;
  // A signature is drawn in the language of its own document.
  const language = screen?.type === 'signature' && isDisplayLanguage(screen.locale) ? screen.locale : displayLanguageOf(state);
  useEffect(() => {
    document.documentElement.lang = language;
  }, [language]);

  const kit = useMemo(
    () =>
      makeDisplayKit({
        language,
        money: state.snapshot?.money ?? null,
        unit,
        zoom,
        send: (message) => link.post(message),
        setLanguage: (chosen) => dispatch({ kind: 'language', language: chosen }),
        zoomControl,
      }),
    [language, state.snapshot?.money, unit, zoom, link, zoomControl],
  );
  return (
    <DisplayKitProvider kit={kit}>
      <div className="cd-page">
        <ScreenView snapshot={state.snapshot} highlight={state.highlight} />
      </div>
    </DisplayKitProvider>
  );
}
