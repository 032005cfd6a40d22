import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { createFeedback } from './feedback.service.ts';

/** jsdom has no Web Audio: a recorder stands in for the audio context and counts tones. */
function fakeAudio() {
  const frequencies: number[] = [];
  const context = {
    state: 'suspended' as AudioContextState,
    currentTime: 0,
    destination: {},
    resume: vi.fn(async () => {
      context.state = 'running';
    }),
    createOscillator: () => {
      const oscillator = {
        type: 'sine',
        frequency: {
          set value(hz: number) {
            frequencies.push(hz);
          },
        },
        connect: (node: unknown) => node,
        start: () => {},
        stop: () => {},
      };
      return oscillator;
    },
    createGain: () => ({
      gain: { setValueAtTime: () => {}, linearRampToValueAtTime: () => {}, exponentialRampToValueAtTime: () => {} },
      connect: (node: unknown) => node,
    }),
  };
  return { context: context as unknown as AudioContext, frequencies, resume: context.resume };
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

test('two scans 40 ms apart play one blip; a blip right after an error tone is skipped', () => {
  const audio = fakeAudio();
  const feedback = createFeedback(() => audio.context);
  feedback.play('itemAdded');
  vi.advanceTimersByTime(40);
  feedback.play('itemAdded');
  expect(audio.frequencies).toEqual([1200]);

  vi.advanceTimersByTime(100);
  feedback.play('scanRefused');
  vi.advanceTimersByTime(100);
  feedback.play('itemAdded');
  expect(audio.frequencies).toEqual([1200, 330, 220]);
  vi.advanceTimersByTime(60);
  feedback.play('customerAttached');
  feedback.play('saleRecorded');
  expect(audio.frequencies).toEqual([1200, 330, 220, 1200, 1046.5, 1318.5, 1568]);
  feedback.play('connectionLost');
  expect(audio.frequencies).toHaveLength(7);
  expect(audio.resume).toHaveBeenCalled();
});

test('sounds off plays nothing; the setting follows another window and a cleared storage', () => {
  const audio = fakeAudio();
  const feedback = createFeedback(() => audio.context);
  expect(feedback.setSoundEnabled(false)).toBe(true);
  expect(localStorage.getItem('caisse.feedback-sound')).toBe('0');
  feedback.play('saleRecorded');
  expect(audio.frequencies).toEqual([]);

  localStorage.setItem('caisse.feedback-sound', '1');
  feedback.syncFromStorage(new StorageEvent('storage', { key: 'caisse.feedback-sound' }));
  expect(feedback.soundEnabled()).toBe(true);
  localStorage.setItem('caisse.feedback-sound', '0');
  feedback.syncFromStorage(new StorageEvent('storage', { key: null }));
  expect(feedback.soundEnabled()).toBe(false);
});

test('the test sequence plays three tones over 900 ms and can be cancelled', () => {
  const audio = fakeAudio();
  const feedback = createFeedback(() => audio.context);
  feedback.playTestSequence();
  vi.advanceTimersByTime(450);
  expect(audio.frequencies).toEqual([1200, 330, 220]);
  feedback.cancelTestSequence();
  vi.advanceTimersByTime(1000);
  expect(audio.frequencies).toHaveLength(3);
});

test('a gesture the page made up does not unlock audio', () => {
  // Events made in jsdom are never trusted, so only the refusal shows here.
  const create = vi.fn(() => fakeAudio().context);
  const feedback = createFeedback(create);
  const target = new EventTarget();
  feedback.unlockOnFirstGesture(target);
  target.dispatchEvent(new Event('pointerdown'));
  target.dispatchEvent(new Event('keydown'));
  expect(create).not.toHaveBeenCalled();
});
