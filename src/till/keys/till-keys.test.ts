import { describe, expect, it } from 'vitest';
import { gridStep } from '../../catalogue/panel/grid-step.ts';
import { createShortcutRunner, shortcutOf, type PressedKey } from './till-keys.ts';

const placed = (selector: string | null) => ({ closest: (asked: string) => (selector !== null && asked.split(', ').some((part) => part.startsWith(selector)) ? {} : null) });
const press = (key: string, extra: Partial<PressedKey> = {}): PressedKey => ({
  key,
  shiftKey: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  defaultPrevented: false,
  target: placed(null),
  ...extra,
});

describe('which presses are till shortcuts', () => {
  it.each<[string, PressedKey, boolean, ReturnType<typeof shortcutOf>]>([
    ['a letter, waiting out a scanner burst', press('e'), false, { name: 'e', waits: true }],
    ['a digit typed with Shift (as on a French keyboard)', press('2', { shiftKey: true }), false, { name: '2', waits: true }],
    ['a sign', press('/'), false, { name: '/', waits: true }],
    ['Escape, at once', press('Escape'), false, { name: 'Escape', waits: false }],
    ['an arrow on a tile', press('ArrowDown', { target: placed('button') }), false, { name: 'ArrowDown', waits: false }],
    ['a letter with Shift: the removal keys of features still to come', press('C', { shiftKey: true }), false, null],
    ['a letter with Control', press('e', { ctrlKey: true }), false, null],
    ['a letter typed in a field', press('e', { target: placed('input') }), false, null],
    ['a letter in a text area', press('e', { target: placed('textarea') }), false, null],
    ['Enter on a focused button: the button’s own press', press('Enter', { target: placed('button') }), false, null],
    ['Enter elsewhere', press('Enter'), false, { name: 'Enter', waits: false }],
    ['any key while a dialog is open', press('e'), true, null],
    ['a key a field already handled', press('Escape', { defaultPrevented: true }), false, null],
  ])('%s', (_name, event, dialogOpen, expected) => {
    expect(shortcutOf(event, dialogOpen)).toEqual(expected);
  });
});

describe('running a shortcut', () => {
  function manualClock() {
    const pending: { run: () => void; cancelled: boolean }[] = [];
    const schedule = (run: () => void) => {
      const entry = { run, cancelled: false };
      pending.push(entry);
      return () => void (entry.cancelled = true);
    };
    const elapse = () => pending.filter((entry) => !entry.cancelled).forEach((entry) => entry.run());
    return { schedule, elapse };
  }

  it.each<[string, string[], number]>([
    ['a character alone runs once the gap has passed', ['e'], 1],
    ['a character followed by another key at once is the start of a scan', ['e', '3'], 0],
  ])('%s', (_name, keys, runs) => {
    const clock = manualClock();
    const runner = createShortcutRunner(clock.schedule);
    let ran = 0;
    for (const key of keys) {
      runner.keyPressed();
      if (key === 'e') runner.run(() => (ran += 1), true);
    }
    clock.elapse();
    expect(ran).toBe(runs);
  });

  it('runs a key that does not wait at once', () => {
    const runner = createShortcutRunner(() => () => {});
    let ran = false;
    runner.run(() => (ran = true), false);
    expect(ran).toBe(true);
  });
});

describe('arrows across the catalogue tiles', () => {
  it.each<[number, 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown', number, number, number]>([
    [0, 'ArrowRight', 3, 7, 1],
    [2, 'ArrowRight', 3, 7, 3],
    [1, 'ArrowDown', 3, 7, 4],
    [4, 'ArrowDown', 3, 7, 4],
    [4, 'ArrowUp', 3, 7, 1],
    [0, 'ArrowLeft', 3, 7, 0],
    [6, 'ArrowRight', 3, 7, 6],
  ])('from tile %i, %s in %i columns of %i tiles reaches %i', (index, key, columns, count, expected) => {
    expect(gridStep(index, key, columns, count)).toBe(expected);
  });
});
