import type { DisplayScreen, DisplaySnapshot } from '../protocol';

export interface DisplayState {
  snapshot: DisplaySnapshot | null;
  /** Of the last accepted snapshot; -1 before any. */
  seq: number;
  /** Line keys of the current cart or payment screen. */
  keys: readonly string[];
  highlight: string | null;
  /** The customer's own choice of language. */
  language: string | null;
}

export const INITIAL_DISPLAY_STATE: DisplayState = { snapshot: null, seq: -1, keys: [], highlight: null, language: null };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function lineKeys(screen: DisplayScreen): string[] {
  return screen.type === 'cart' || screen.type === 'payment' ? screen.lines.map((line) => line.key) : [];
}

/** The last line new to this screen, else the previous highlight while its line is still there. */
function highlightOf(keys: readonly string[], previous: DisplayState): string | null {
  const before = new Set(previous.keys);
  for (let index = keys.length - 1; index >= 0; index -= 1) {
    if (!before.has(keys[index]!)) return keys[index]!;
  }
  return previous.highlight !== null && keys.includes(previous.highlight) ? previous.highlight : null;
}

/**
 * Applies one message from the till. Snapshots are applied in `seq` order (an equal one is
 * applied); a message of another protocol version shows the idle screen, keeping the shop.
 */
export function applyTillMessage(state: DisplayState, message: unknown): DisplayState {
  if (!isRecord(message)) return state;
  if (message.v !== 1) {
    if (!state.snapshot) return state;
    return { ...state, snapshot: { ...state.snapshot, screen: { type: 'idle' } }, keys: [], highlight: null, language: null };
  }
  if (message.type !== 'snapshot' || typeof message.seq !== 'number' || message.seq < state.seq) return state;
  if (!isRecord(message.snapshot) || !isRecord(message.snapshot.screen)) return state;
  const snapshot = message.snapshot as unknown as DisplaySnapshot;
  const keys = lineKeys(snapshot.screen);
  const becameIdle = snapshot.screen.type === 'idle' && state.snapshot?.screen.type !== 'idle';
  return {
    snapshot,
    seq: message.seq,
    keys,
    highlight: highlightOf(keys, state),
    language: becameIdle ? null : state.language,
  };
}

/** The customer's languages, in the order the language picker lists them. */
export const DISPLAY_LANGUAGES = ['fr', 'en', 'de', 'es', 'it', 'nl', 'pl', 'pt'] as const;
export type DisplayLanguage = (typeof DISPLAY_LANGUAGES)[number];

export const isDisplayLanguage = (value: unknown): value is DisplayLanguage => DISPLAY_LANGUAGES.includes(value as DisplayLanguage);

/** The customer's choice, else the shop's document locale when it is one of the eight, else French. */
export function displayLanguageOf(state: DisplayState): DisplayLanguage {
  if (isDisplayLanguage(state.language)) return state.language;
  const locale = state.snapshot?.money?.locale;
  return isDisplayLanguage(locale) ? locale : 'fr';
}
