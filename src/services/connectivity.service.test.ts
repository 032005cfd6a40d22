import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createConnectivityMonitor } from './connectivity.service.ts';

let played: string[];
let monitor: ReturnType<typeof createConnectivityMonitor>;
let states: string[];

beforeEach(() => {
  vi.useFakeTimers();
  played = [];
  states = [];
  monitor = createConnectivityMonitor((event) => played.push(event));
  monitor.subscribe((state) => states.push(state));
});
afterEach(() => vi.useRealTimers());

describe('connectivity timeline', () => {
  test('a failure goes offline after one second, probes every five, then back for 1.2 s and online', async () => {
    let reachable = false;
    const probe = vi.fn(async () => reachable);
    monitor.setProbe(probe);
    monitor.reportFailure();
    await vi.advanceTimersByTimeAsync(999);
    expect(monitor.state()).toBe('online');
    await vi.advanceTimersByTimeAsync(1);
    expect(monitor.state()).toBe('offline');
    expect(played).toEqual(['connectionLost']);

    await vi.advanceTimersByTimeAsync(5000);
    expect(probe).toHaveBeenCalledTimes(1);
    reachable = true;
    await vi.advanceTimersByTimeAsync(4000);
    expect(monitor.state()).toBe('back');
    expect(played).toEqual(['connectionLost', 'connectionBack']);
    await vi.advanceTimersByTimeAsync(1199);
    expect(monitor.state()).toBe('back');
    await vi.advanceTimersByTimeAsync(1);
    expect(states).toEqual(['offline', 'back', 'online']);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(probe).toHaveBeenCalledTimes(2);
  });

  test('a success within the first second cancels the failure silently', async () => {
    monitor.reportFailure();
    await vi.advanceTimersByTimeAsync(500);
    monitor.reportSuccess();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(states).toEqual([]);
    expect(played).toEqual([]);
  });

  test('a failure of a request older than the last success says nothing', async () => {
    const startedAt = Date.now();
    await vi.advanceTimersByTimeAsync(100);
    monitor.reportSuccess();
    monitor.reportFailure(startedAt);
    await vi.advanceTimersByTimeAsync(2000);
    expect(monitor.state()).toBe('online');
  });

  test('without a probe the till stays offline; a second failure while confirming is ignored', async () => {
    monitor.reportFailure();
    await vi.advanceTimersByTimeAsync(600);
    monitor.reportFailure();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(states).toEqual(['offline']);
    expect(played).toEqual(['connectionLost']);
  });

  test('a dropped stream counts only after 15 seconds without a successful request', async () => {
    monitor.reportSuccess();
    await vi.advanceTimersByTimeAsync(14_999);
    monitor.streamCheck();
    await vi.advanceTimersByTimeAsync(1000);
    expect(monitor.state()).toBe('online');
    monitor.reportSuccess();
    await vi.advanceTimersByTimeAsync(15_000);
    monitor.streamCheck();
    await vi.advanceTimersByTimeAsync(1000);
    expect(monitor.state()).toBe('offline');
  });

  test('a probe that throws counts as unreachable', async () => {
    monitor.setProbe(() => Promise.reject(new Error('boom')));
    monitor.reportFailure();
    await vi.advanceTimersByTimeAsync(11_000);
    expect(monitor.state()).toBe('offline');
  });
});
