import { act, renderHook } from '@testing-library/react';
import { expect, test } from 'vitest';
import { useSingleRun } from './use-single-run';

test('a press while the action runs is ignored, and busy lasts until it settles', async () => {
  let calls = 0;
  let settle: () => void = () => undefined;
  const { result } = renderHook(() =>
    useSingleRun(() => {
      calls += 1;
      return new Promise<void>((resolve) => {
        settle = resolve;
      });
    }),
  );
  let first: Promise<void> = Promise.resolve();
  act(() => {
    first = result.current.run();
    void result.current.run();
  });
  expect(calls).toBe(1);
  expect(result.current.busy).toBe(true);
  await act(async () => {
    settle();
    await first;
  });
  expect(result.current).toMatchObject({ busy: false, failed: false });
});

test('a refusal shows as failed until the next try', async () => {
  let refuse = true;
  const { result } = renderHook(() =>
    useSingleRun(async () => {
      if (refuse) throw new Error('REFUSED');
    }),
  );
  await act(() => result.current.run());
  expect(result.current).toMatchObject({ busy: false, failed: true });
  refuse = false;
  await act(() => result.current.run());
  expect(result.current.failed).toBe(false);
});
