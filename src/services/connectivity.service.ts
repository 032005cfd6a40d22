import { feedback, type FeedbackEvent } from './feedback.service.ts';

export type ConnectivityState = 'online' | 'offline' | 'back';

const OFFLINE_DELAY_MS = 1000;
const BACK_SHOWN_MS = 1200;
const PROBE_EVERY_MS = 5000;
const PROBE_TIMEOUT_MS = 4000;
const STREAM_SILENCE_MS = 15000;

/** Whether the remote service answers: GET `/health` without headers, 2xx within 4 seconds. */
export async function probeHealth(base: string): Promise<boolean> {
  try {
    const response = await fetch(`${base}/health`, { signal: AbortSignal.timeout(PROBE_TIMEOUT_MS) });
    return response.ok;
  } catch {
    return false;
  }
}

/**
 * Tells the cashier when the service cannot be reached. A failure is confirmed for one second
 * (a success meanwhile cancels it), then the state is `offline` and a probe runs every five
 * seconds until the service answers; `back` is shown briefly before `online`.
 */
export function createConnectivityMonitor(play: (event: FeedbackEvent) => void) {
  let state: ConnectivityState = 'online';
  let failing = false;
  let lastSuccess = Date.now();
  let probe: (() => Promise<boolean>) | null = null;
  let offlineTimer: ReturnType<typeof setTimeout> | undefined;
  let probeTimer: ReturnType<typeof setTimeout> | undefined;
  let backTimer: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<(state: ConnectivityState) => void>();

  const setState = (next: ConnectivityState) => {
    if (next === state) return;
    state = next;
    for (const listener of [...listeners]) listener(next);
  };

  const scheduleProbe = () => {
    probeTimer = setTimeout(async () => {
      const reachable = probe ? await probe().catch(() => false) : false;
      if (!failing) return;
      if (reachable) monitor.reportSuccess();
      else scheduleProbe();
    }, PROBE_EVERY_MS);
  };

  const monitor = {
    state: () => state,

    /** A request that started at `startedAt` got no answer. */
    reportFailure(startedAt: number = Date.now()): void {
      if (failing || startedAt < lastSuccess) return;
      failing = true;
      scheduleProbe();
      offlineTimer = setTimeout(() => {
        clearTimeout(backTimer);
        setState('offline');
        play('connectionLost');
      }, OFFLINE_DELAY_MS);
    },

    reportSuccess(): void {
      lastSuccess = Date.now();
      if (failing) {
        failing = false;
        clearTimeout(offlineTimer);
        clearTimeout(probeTimer);
      }
      if (state === 'offline') {
        setState('back');
        play('connectionBack');
        backTimer = setTimeout(() => setState('online'), BACK_SHOWN_MS);
      }
    },

    /** A dropped event stream says something only when no request has succeeded for a while. */
    streamCheck(): void {
      if (Date.now() - lastSuccess >= STREAM_SILENCE_MS) monitor.reportFailure();
    },

    setProbe(next: (() => Promise<boolean>) | null): void {
      probe = next;
    },

    subscribe(listener: (state: ConnectivityState) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return monitor;
}

export type ConnectivityMonitor = ReturnType<typeof createConnectivityMonitor>;

/** The till's one monitor; its cues play through the feedback tones. */
export const connectivity: ConnectivityMonitor = createConnectivityMonitor((event) => feedback.play(event));

/** Boot: the browser's own network events feed the monitor too. */
export function startConnectivityMonitor(monitor: ConnectivityMonitor = connectivity): void {
  window.addEventListener('offline', () => monitor.reportFailure());
  window.addEventListener('online', () => monitor.reportSuccess());
}
