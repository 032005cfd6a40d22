import { platform } from '../platform';
import { readStored, writeStored } from './web-storage.ts';

export type FeedbackEvent =
  | 'itemAdded'
  | 'scanRefused'
  | 'actionRefused'
  | 'saleRecorded'
  | 'customerAttached'
  | 'countTick'
  | 'connectionLost'
  | 'connectionBack';

type Tone = 'itemAdded' | 'error' | 'saleRecorded';

interface Note {
  wave: OscillatorType;
  frequency: number;
  start: number;
  attack: number;
  length: number;
}

const SOUND_KEY = 'caisse.feedback-sound';
const PEAK_GAIN = 0.08;
const FLOOR_GAIN = 0.0001;
const STOP_AFTER = 0.02;
const REPEAT_GAP_MS = 60;
const BLIP_AFTER_ERROR_MS = 150;

const cues: Record<FeedbackEvent, { tone: Tone | null; vibration: number[] }> = {
  itemAdded: { tone: 'itemAdded', vibration: [10] },
  scanRefused: { tone: 'error', vibration: [40, 60, 40] },
  actionRefused: { tone: 'error', vibration: [40, 60, 40] },
  saleRecorded: { tone: 'saleRecorded', vibration: [15, 40, 25] },
  customerAttached: { tone: 'itemAdded', vibration: [10] },
  countTick: { tone: 'itemAdded', vibration: [10] },
  connectionLost: { tone: null, vibration: [] },
  connectionBack: { tone: null, vibration: [] },
};

const tones: Record<Tone, Note[]> = {
  itemAdded: [{ wave: 'sine', frequency: 1200, start: 0, attack: 0.006, length: 0.04 }],
  error: [
    { wave: 'triangle', frequency: 330, start: 0, attack: 0.006, length: 0.12 },
    { wave: 'triangle', frequency: 220, start: 0.12, attack: 0.006, length: 0.16 },
  ],
  saleRecorded: [1046.5, 1318.5, 1568].map((frequency, index) => ({
    wave: 'sine' as const,
    frequency,
    start: index * 0.09,
    attack: 0.008,
    length: 0.26,
  })),
};

/** Plays one synthesised tone: each note rises linearly to the peak, then falls exponentially. */
function playTone(context: AudioContext, tone: Tone): void {
  const base = context.currentTime;
  for (const note of tones[tone]) {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = note.wave;
    oscillator.frequency.value = note.frequency;
    const begin = base + note.start;
    gain.gain.setValueAtTime(FLOOR_GAIN, begin);
    gain.gain.linearRampToValueAtTime(PEAK_GAIN, begin + note.attack);
    gain.gain.exponentialRampToValueAtTime(FLOOR_GAIN, begin + note.length);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start(begin);
    oscillator.stop(begin + note.length + STOP_AFTER);
  }
}

export function createFeedback(createContext: () => AudioContext = () => new AudioContext()) {
  let context: AudioContext | null = null;
  let soundOn = readStored('local', SOUND_KEY) !== '0';
  const lastPlayed = new Map<FeedbackEvent, number>();
  let lastErrorTone = -Infinity;
  const listeners = new Set<(on: boolean) => void>();
  let testTimers: ReturnType<typeof setTimeout>[] = [];

  const audio = (): AudioContext => {
    context ??= createContext();
    if (context.state === 'suspended') void context.resume().catch(() => {});
    return context;
  };
  const setSound = (on: boolean) => {
    if (on === soundOn) return;
    soundOn = on;
    for (const listener of [...listeners]) listener(on);
  };

  const feedback = {
    play(event: FeedbackEvent): void {
      try {
        if (!soundOn) return;
        const now = Date.now();
        if (event === 'itemAdded' || event === 'countTick') {
          if (now - (lastPlayed.get(event) ?? -Infinity) < REPEAT_GAP_MS) return;
          lastPlayed.set(event, now);
        }
        const { tone, vibration } = cues[event];
        if (!tone) return;
        if (tone === 'itemAdded' && now - lastErrorTone < BLIP_AFTER_ERROR_MS) return;
        if (tone === 'error') lastErrorTone = now;
        playTone(audio(), tone);
        if (platform.setting === 'mobile' && vibration.length && typeof navigator.vibrate === 'function') navigator.vibrate(vibration);
      } catch {
        // A till without sound still sells.
      }
    },
    soundEnabled: () => soundOn,
    /** Answers false when the choice could not be saved. */
    setSoundEnabled(on: boolean): boolean {
      const saved = writeStored('local', SOUND_KEY, on ? '1' : '0');
      setSound(on);
      return saved;
    },
    subscribe(listener: (on: boolean) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** Another window changed the setting, or storage was cleared. */
    syncFromStorage(event: StorageEvent): void {
      if (event.key === null || event.key === SOUND_KEY) setSound(readStored('local', SOUND_KEY) !== '0');
    },
    playTestSequence(): void {
      feedback.cancelTestSequence();
      const test = (tone: Tone) => {
        try {
          playTone(audio(), tone);
        } catch {
          // A computer without sound plays nothing.
        }
      };
      test('itemAdded');
      testTimers = [setTimeout(() => test('error'), 450), setTimeout(() => test('saleRecorded'), 900)];
    },
    cancelTestSequence(): void {
      testTimers.forEach(clearTimeout);
      testTimers = [];
    },
    /** Browsers start audio suspended; the first trusted gesture resumes it. */
    unlockOnFirstGesture(target: EventTarget = window): void {
      const unlock = (event: Event) => {
        if (!event.isTrusted) return;
        target.removeEventListener('pointerdown', unlock, true);
        target.removeEventListener('keydown', unlock, true);
        try {
          audio();
        } catch {
          // No audio on this machine.
        }
      };
      target.addEventListener('pointerdown', unlock, true);
      target.addEventListener('keydown', unlock, true);
    },
  };
  return feedback;
}

export const feedback = createFeedback();

/** Boot: the audio unlock, and the sound setting followed across windows. */
export function unlockAudioOnFirstGesture(): void {
  feedback.unlockOnFirstGesture();
  window.addEventListener('storage', (event) => feedback.syncFromStorage(event));
}
