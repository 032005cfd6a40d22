export const PIN_LENGTH = 4;
export const REFUSAL_MS = 700;

export type PinKey = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | 'back' | 'clear';

export interface PinPadState {
  digits: string;
  busy: boolean;
  refused: boolean;
  error: string | null;
  /** Grows with each refusal; the pad shakes on every new value. */
  refusals: number;
}

export const initialPinPad: PinPadState = { digits: '', busy: false, refused: false, error: null, refusals: 0 };

/** What a key does to the typed code; a full code is the caller's cue to submit. */
export function pressKey(state: PinPadState, key: PinKey): PinPadState {
  if (state.busy) return state;
  const base = state.refused ? { ...state, digits: '', refused: false } : state;
  const cleared = { ...base, error: null };
  if (key === 'back') return { ...cleared, digits: cleared.digits.slice(0, -1) };
  if (key === 'clear') return { ...cleared, digits: '' };
  if (cleared.digits.length >= PIN_LENGTH) return cleared;
  return { ...cleared, digits: cleared.digits + key };
}

/** The physical keyboard's keys on the pad. */
export function keyOf(eventKey: string): PinKey | null {
  if (/^[0-9]$/.test(eventKey)) return eventKey as PinKey;
  if (eventKey === 'Backspace') return 'back';
  if (eventKey === 'Escape') return 'clear';
  return null;
}

type Submit = (pin: string) => Promise<void>;

/**
 * The pad's state machine: digits, the submission at the fourth, and the 700 ms refusal that
 * a new key cuts short. `submit` rejects with the text to show.
 */
export function createPinPad(submit: Submit, onChange: (state: PinPadState) => void, onRefused: () => void = () => {}) {
  let state = initialPinPad;
  let refusalTimer: ReturnType<typeof setTimeout> | null = null;
  const set = (next: PinPadState) => {
    state = next;
    onChange(state);
  };

  const endRefusal = () => {
    if (refusalTimer) clearTimeout(refusalTimer);
    refusalTimer = null;
  };

  function send(pin: string) {
    set({ ...state, busy: true });
    submit(pin).then(
      () => set({ ...state, busy: false, digits: '' }),
      (error: unknown) => {
        set({ ...state, busy: false, refused: true, error: error instanceof Error ? error.message : String(error), refusals: state.refusals + 1 });
        onRefused();
        refusalTimer = setTimeout(() => {
          refusalTimer = null;
          set({ ...state, refused: false, digits: '' });
        }, REFUSAL_MS);
      },
    );
  }

  return {
    state: () => state,
    press(key: PinKey) {
      if (state.busy) return;
      if (state.refused) endRefusal();
      const next = pressKey(state, key);
      set(next);
      if (next.digits.length === PIN_LENGTH && key !== 'back' && key !== 'clear') send(next.digits);
    },
    dispose: endRefusal,
  };
}
