import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { createPinPad, keyOf, REFUSAL_MS, type PinKey, type PinPadState } from './pin-pad.logic.ts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function pad(answer: (pin: string) => Promise<void>) {
  const seen: PinPadState[] = [];
  const refused = vi.fn();
  const submit = vi.fn(answer);
  const machine = createPinPad(submit, (state) => seen.push(state), refused);
  const type = (keys: string) => [...keys].forEach((key) => machine.press(key as PinKey));
  return { machine, submit, refused, type, seen };
}

test('the fourth digit submits at once; keys while sending do nothing', async () => {
  let settle!: () => void;
  const { machine, submit, type } = pad(() => new Promise<void>((resolve) => (settle = resolve)));
  type('12');
  machine.press('back');
  type('345');
  expect(submit).toHaveBeenCalledWith('1345');
  machine.press('6');
  machine.press('clear');
  expect(machine.state()).toMatchObject({ digits: '1345', busy: true });
  settle();
  await vi.advanceTimersByTimeAsync(0);
  expect(machine.state()).toMatchObject({ digits: '', busy: false });
  expect(submit).toHaveBeenCalledTimes(1);
});

test('a refusal shows its text, then clears the digits after 700 ms', async () => {
  const { machine, refused, type } = pad(() => Promise.reject(new Error('Code inconnu. Réessayez.')));
  type('9999');
  await vi.advanceTimersByTimeAsync(0);
  expect(machine.state()).toMatchObject({ digits: '9999', refused: true, error: 'Code inconnu. Réessayez.', refusals: 1 });
  expect(refused).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(REFUSAL_MS - 1);
  expect(machine.state().refused).toBe(true);
  await vi.advanceTimersByTimeAsync(1);
  expect(machine.state()).toMatchObject({ digits: '', refused: false, error: 'Code inconnu. Réessayez.' });
});

test.each<[string, PinKey, string]>([
  ['a digit starts a new code with it', '7', '7'],
  ['back leaves it empty', 'back', ''],
  ['clear leaves it empty', 'clear', ''],
])('during the refusal, %s', async (_, key, digits) => {
  const { machine, type } = pad(() => Promise.reject(new Error('no')));
  type('9999');
  await vi.advanceTimersByTimeAsync(300);
  machine.press(key);
  expect(machine.state()).toMatchObject({ digits, refused: false, error: null });
  await vi.advanceTimersByTimeAsync(REFUSAL_MS);
  expect(machine.state().digits).toBe(digits);
});

test('a second refusal counts again, so the pad shakes again', async () => {
  const { machine, type } = pad(() => Promise.reject(new Error('no')));
  type('1111');
  await vi.advanceTimersByTimeAsync(REFUSAL_MS);
  type('2222');
  await vi.advanceTimersByTimeAsync(0);
  expect(machine.state().refusals).toBe(2);
});

test.each([
  ['5', '5'],
  ['Backspace', 'back'],
  ['Escape', 'clear'],
  ['Enter', null],
  ['a', null],
  ['F1', null],
])('keyboard %s is %s', (key, padKey) => {
  expect(keyOf(key)).toBe(padKey);
});
