import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NotReadyError, untilReady } from './not-ready.ts';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

/** Runs the wait to its end on the fake clock; the times of every try, from the start. */
async function settle<T>(job: () => Promise<T>, alive?: () => boolean) {
  const start = Date.now();
  const tries: number[] = [];
  const outcome = untilReady(() => {
    tries.push(Date.now() - start);
    return job();
  }, { alive }).then(
    (value): { value?: T; error?: unknown } => ({ value }),
    (error: unknown): { value?: T; error?: unknown } => ({ error }),
  );
  await vi.advanceTimersByTimeAsync(60_000);
  return { ...(await outcome), tries };
}

describe('the not-ready wait', () => {
  it('asks every 1.5 s and gives up 21 s after the first try, with 14 waits', async () => {
    const { error, tries } = await settle(() => Promise.reject(new NotReadyError()));
    expect(error).toBeInstanceOf(NotReadyError);
    expect(tries).toEqual(Array.from({ length: 15 }, (_, i) => i * 1500));
  });

  it('counts the time the job itself takes against the deadline', async () => {
    const slow = () => new Promise<never>((_, reject) => setTimeout(() => reject(new NotReadyError()), 2500));
    const { tries } = await settle(slow);
    expect(tries).toEqual([0, 4000, 8000, 12000, 16000, 20000]);
  });

  it('answers the document once it is ready', async () => {
    let asked = 0;
    const { value, tries } = await settle(async () => {
      asked += 1;
      if (asked < 4) throw new NotReadyError();
      return 'pdf';
    });
    expect(value).toBe('pdf');
    expect(tries).toEqual([0, 1500, 3000, 4500]);
  });

  it('ends at once on any other error', async () => {
    const refused = new Error('GIFT_RECEIPT_NOTHING_TO_GIVE');
    const { error, tries } = await settle(() => Promise.reject(refused));
    expect(error).toBe(refused);
    expect(tries).toEqual([0]);
  });

  it('stops when the screen goes away, after a failure or during a wait', async () => {
    let shown = true;
    let tried = 0;
    const afterFailure = await settle(() => {
      tried += 1;
      if (tried === 2) shown = false;
      return Promise.reject(new NotReadyError());
    }, () => shown);
    expect(afterFailure.error).toBeInstanceOf(NotReadyError);
    expect(afterFailure.tries).toEqual([0, 1500]);

    shown = true;
    setTimeout(() => (shown = false), 2000);
    const duringWait = await settle(() => Promise.reject(new NotReadyError()), () => shown);
    expect(duringWait.error).toBeInstanceOf(NotReadyError);
    expect(duringWait.tries).toEqual([0, 1500]);
  });
});
