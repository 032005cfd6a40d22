import { expect, test } from 'vitest';
import { latestSaveQueue } from './latest-save-queue.ts';

/** A save whose answers the test gives by hand, in order. */
function manualSaves() {
  const calls: { value: string; answer(): Promise<void>; refuse(): Promise<void> }[] = [];
  const save = (value: string) =>
    new Promise<string>((resolve, reject) => {
      const settle = async (done: () => void) => {
        done();
        await new Promise((next) => setTimeout(next, 0));
      };
      calls.push({ value, answer: () => settle(() => resolve(`saved ${value}`)), refuse: () => settle(() => reject(new Error(value))) });
    });
  return { calls, save };
}

test('saves run one at a time and only the latest waiting value is sent next; the last answer settles', async () => {
  const { calls, save } = manualSaves();
  const events: string[] = [];
  const queue = latestSaveQueue(save, { saved: (answer, settled) => events.push(`${answer}${settled ? ' (settled)' : ''}`), failed: () => events.push('failed') });
  queue.push('a');
  queue.push('b');
  queue.push('c');
  expect(calls.map((call) => call.value)).toEqual(['a']);
  await calls[0]!.answer();
  expect(calls.map((call) => call.value)).toEqual(['a', 'c']);
  expect(queue.busy()).toBe(true);
  await calls[1]!.answer();
  expect(events).toEqual(['saved a', 'saved c (settled)']);
  expect(queue.busy()).toBe(false);
});

test('a refused save drops the value waiting behind it', async () => {
  const { calls, save } = manualSaves();
  const events: string[] = [];
  const queue = latestSaveQueue(save, { saved: (answer) => events.push(answer), failed: (error) => events.push(`failed ${(error as Error).message}`) });
  queue.push('a');
  queue.push('b');
  await calls[0]!.refuse();
  expect(events).toEqual(['failed a']);
  expect(calls).toHaveLength(1);
  expect(queue.busy()).toBe(false);
});
