import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SegmentPreview } from '@tarvo/caisse-core';
import { LIVE_COUNT_DELAY_MS, useLiveCount } from './live-count.ts';
import { SegmentUnavailableError } from './segments.api.ts';

const answer = (matching: number) => ({ matching }) as SegmentPreview;
const rule = (months: number) => ({ match: 'all', items: [{ kind: 'condition', field: 'purchased_within', params: { months } }] });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function flush(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function mount(preview: ReturnType<typeof vi.fn>, initial = { definition: rule(3) as unknown, ready: true }) {
  return renderHook((props) => useLiveCount(props.definition, props.ready, false, preview as never), { initialProps: initial });
}

describe('the live count', () => {
  it('counts 400 ms after the last change only, and keeps the old figures while recounting', async () => {
    const preview = vi.fn().mockResolvedValueOnce(answer(4)).mockResolvedValueOnce(answer(9));
    const { result, rerender } = mount(preview);
    await flush(LIVE_COUNT_DELAY_MS - 1);
    rerender({ definition: rule(4), ready: true });
    await flush(LIVE_COUNT_DELAY_MS - 1);
    expect(preview).not.toHaveBeenCalled();
    await flush(1);
    expect(preview).toHaveBeenCalledTimes(1);
    expect(preview).toHaveBeenLastCalledWith(rule(4), false);
    expect(result.current.preview?.matching).toBe(4);

    rerender({ definition: rule(6), ready: true });
    await flush(LIVE_COUNT_DELAY_MS);
    expect(result.current.preview?.matching).toBe(9);
    expect(result.current.counting).toBe(false);
  });

  it('does not count a draft that is not ready', async () => {
    const preview = vi.fn();
    mount(preview, { definition: rule(0), ready: false });
    await flush(10 * LIVE_COUNT_DELAY_MS);
    expect(preview).not.toHaveBeenCalled();
  });

  it('retries a failed count twice, then says it failed', async () => {
    const preview = vi.fn().mockRejectedValue(new Error('NETWORK'));
    const { result } = mount(preview);
    await flush(60_000);
    expect(preview).toHaveBeenCalledTimes(3);
    expect(result.current.failed).toBe(true);
  });

  it('a count that succeeds on a retry shows its figures', async () => {
    const preview = vi.fn().mockRejectedValueOnce(new Error('NETWORK')).mockResolvedValueOnce(answer(2));
    const { result } = mount(preview);
    await flush(60_000);
    expect([preview.mock.calls.length, result.current.preview?.matching, result.current.failed]).toEqual([2, 2, false]);
  });

  it('never retries when a condition cannot be evaluated', async () => {
    const unavailable = [{ path: 'items.0', field: 'open_quote', reason: 'unknown' as const }];
    const preview = vi.fn().mockRejectedValue(new SegmentUnavailableError(unavailable));
    const { result } = mount(preview);
    await flush(60_000);
    expect(preview).toHaveBeenCalledTimes(1);
    expect(result.current.unavailable).toEqual(unavailable);
  });

  it('drops the answer of a count overtaken by a change', async () => {
    let release: (value: SegmentPreview) => void = () => undefined;
    const preview = vi.fn().mockReturnValueOnce(new Promise((resolve) => (release = resolve))).mockResolvedValueOnce(answer(7));
    const { result, rerender } = mount(preview);
    await flush(LIVE_COUNT_DELAY_MS);
    rerender({ definition: rule(5), ready: true });
    await act(async () => release(answer(1)));
    expect(result.current.preview).toBeNull();
    await flush(LIVE_COUNT_DELAY_MS);
    expect(result.current.preview?.matching).toBe(7);
  });
});
