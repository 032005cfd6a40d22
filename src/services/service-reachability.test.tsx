import { act, renderHook } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { useServiceReachability } from './service-reachability.ts';

afterEach(() => vi.useRealTimers());

test('asks at once, then every 15 seconds, and follows the answers', async () => {
  vi.useFakeTimers();
  const answers = [true, false, true];
  const probe = vi.fn(() => Promise.resolve(answers.shift() ?? true));
  const { result, unmount } = renderHook(() => useServiceReachability(probe));
  expect(result.current).toBe('checking');
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(result.current).toBe('reachable');
  await act(() => vi.advanceTimersByTimeAsync(15_000));
  expect(result.current).toBe('unreachable');
  await act(() => vi.advanceTimersByTimeAsync(15_000));
  expect(result.current).toBe('reachable');
  expect(probe).toHaveBeenCalledTimes(3);
  unmount();
  await act(() => vi.advanceTimersByTimeAsync(60_000));
  expect(probe).toHaveBeenCalledTimes(3);
});
