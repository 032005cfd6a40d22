import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { createLabelAutosave, labelProblem, LABEL_SAVE_DELAY_MS, SAVED_NOTE_MS, type LabelState } from './register-settings.logic.ts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function autosave(save = vi.fn((_label: string) => Promise.resolve())) {
  const states: LabelState[] = [];
  const field = createLabelAutosave({ saved: 'Comptoir', save, onState: (state) => states.push(state), failureKey: () => 'register.error_generic' });
  return { field, save, states };
}

test.each([
  ['Vitrine', null],
  ['   ', 'register.label_required'],
  ['é'.repeat(60), null],
  ['é'.repeat(61), 'register.label_too_long'],
])('label %j: %s', (typed, problem) => {
  expect(labelProblem(typed)).toBe(problem);
});

test('saves 700 ms after the last keystroke, trimmed, and shows saved for 2.5 seconds', async () => {
  const { field, save, states } = autosave();
  field.typed('Vit');
  await vi.advanceTimersByTimeAsync(LABEL_SAVE_DELAY_MS - 1);
  field.typed('  Vitrine ');
  await vi.advanceTimersByTimeAsync(LABEL_SAVE_DELAY_MS - 1);
  expect(save).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(save).toHaveBeenCalledExactlyOnceWith('Vitrine');
  expect(states.at(-1)).toEqual({ kind: 'saved' });
  await vi.advanceTimersByTimeAsync(SAVED_NOTE_MS);
  expect(states.at(-1)).toEqual({ kind: 'idle' });
});

test('leaving the field saves at once; an unchanged or blank label is not sent', async () => {
  const { field, save, states } = autosave();
  field.typed(' Comptoir ');
  field.left();
  field.typed('');
  field.left();
  expect(states.at(-1)).toEqual({ kind: 'error', key: 'register.label_required' });
  field.typed('Atelier');
  field.left();
  await vi.advanceTimersByTimeAsync(LABEL_SAVE_DELAY_MS);
  expect(save.mock.calls).toEqual([['Atelier']]);
});

test('a failed save shows its text and the next edit tries again', async () => {
  const save = vi.fn().mockRejectedValueOnce(new Error('TERMINAL_NOT_ACTIVE')).mockResolvedValue(undefined);
  const { field, states } = autosave(save);
  field.typed('Vitrine');
  field.left();
  await vi.advanceTimersByTimeAsync(0);
  expect(states.at(-1)).toEqual({ kind: 'error', key: 'register.error_generic' });
  field.left();
  await vi.advanceTimersByTimeAsync(0);
  expect(save).toHaveBeenCalledTimes(2);
});
