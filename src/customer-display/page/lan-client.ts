import type { DisplayEnvelope, DisplayToTillMessage } from '../protocol';
import { isDisplayEnvelope } from '../protocol';
import { DISPLAY_KEY_STORAGE } from './display-key';
import type { DeviceStorage } from './device-storage';

export type LanLinkState = 'connecting' | 'open' | 'down' | 'revoked';

/** The link a display view talks through: the till's messages in, the display's messages out. */
export interface TillLink {
  post(message: DisplayToTillMessage): void;
  subscribe(handler: (message: DisplayEnvelope) => void): () => void;
  close(): void;
}

export interface EventStreamLike {
  onopen: (() => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: (() => void) | null;
  close(): void;
}

/** What the client needs of the browser; tests give their own. */
export interface LanEnvironment {
  openStream(url: string): EventStreamLike;
  /** Resolves to the status, rejects when no answer came. */
  request(url: string, init: { method: 'GET' | 'POST'; headers?: Record<string, string>; body?: string }): Promise<number>;
  random(): number;
  randomBytes(count: number): Uint8Array;
  /** Calls back when the page becomes visible again or the device comes back online. */
  onWake(handler: () => void): () => void;
  /** Calls back with true on page-hide and false on page-show. */
  onHidden(handler: (hidden: boolean) => void): () => void;
  storage: DeviceStorage;
}

export const RECONNECT_DELAY_MS = 3000;
export const RECONNECT_JITTER_MS = 1000;
export const RETRY_DELAY_MS = 1000;
/** Their loss would leave the till waiting on the customer. */
const ANSWERS = new Set(['receipt-choice', 'receipt-email', 'self-entry-submit', 'self-entry-cancel', 'signature-submit', 'signature-cancel']);
const ANSWER_RETRIES = 2;

/** 24 lower-case hex digits, drawn once per page load. */
export function newClientId(bytes: Uint8Array): string {
  return [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

const isTransient = (status: number | null) => status === null || status === 408 || status >= 500;

export interface DisplayLanClient extends TillLink {
  readonly clientId: string;
  state(): LanLinkState;
  onState(listener: (state: LanLinkState) => void): () => void;
}

/** The display's link to the till's LAN server: an event stream in, `/send` out, one per key. */
export function createDisplayLanClient(key: string, clientId: string, env: LanEnvironment): DisplayLanClient {
  const handlers = new Set<(message: DisplayEnvelope) => void>();
  const stateListeners = new Set<(state: LanLinkState) => void>();
  const retryTimers = new Set<ReturnType<typeof setTimeout>>();
  let state: LanLinkState = 'connecting';
  let stream: EventStreamLike | null = null;
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  let failures = 0;
  let closed = false;
  let hidden = false;

  const setState = (next: LanLinkState) => {
    if (state === 'open' && next !== 'open') cancelRetries();
    if (next === state) return;
    state = next;
    for (const listener of [...stateListeners]) listener(next);
  };
  const cancelRetries = () => {
    for (const timer of retryTimers) clearTimeout(timer);
    retryTimers.clear();
  };
  const closeStream = () => {
    if (!stream) return;
    stream.onopen = stream.onmessage = stream.onerror = null;
    stream.close();
    stream = null;
  };
  const stopTimers = () => {
    cancelRetries();
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = null;
  };

  const revoke = () => {
    if (state === 'revoked') return;
    stopTimers();
    closeStream();
    env.storage.remove(DISPLAY_KEY_STORAGE);
    setState('revoked');
  };

  const ping = () => {
    env
      .request(`/ping?k=${encodeURIComponent(key)}`, { method: 'GET' })
      .then((status) => {
        if (status === 401 && !closed) revoke();
      })
      .catch(() => undefined);
  };

  const scheduleReconnect = () => {
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(
      () => {
        reconnectTimer = null;
        if (!closed && state !== 'revoked') connect();
      },
      RECONNECT_DELAY_MS + env.random() * RECONNECT_JITTER_MS,
    );
  };

  const goDown = () => {
    closeStream();
    setState('down');
    ping();
    scheduleReconnect();
  };

  function connect() {
    closeStream();
    setState('connecting');
    const opened = env.openStream(`/events?k=${encodeURIComponent(key)}&c=${clientId}`);
    stream = opened;
    opened.onopen = () => {
      failures = 0;
      setState('open');
      post({ v: 1, type: 'hello' });
    };
    opened.onmessage = (event) => {
      let message: unknown;
      try {
        message = JSON.parse(String(event.data));
      } catch {
        return;
      }
      if (!isDisplayEnvelope(message)) return;
      for (const handler of [...handlers]) handler(message);
    };
    opened.onerror = goDown;
  }

  const send = (message: DisplayToTillMessage, retriesLeft: number, first: boolean) => {
    const answer = ANSWERS.has(message.type);
    env
      .request('/send', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Display-Key': key, 'X-Display-Client': clientId },
        body: JSON.stringify(message),
      })
      .then(
        (status) => status,
        () => null,
      )
      .then((status) => {
        if (closed || state === 'revoked') return;
        if (status === 401) return revoke();
        if (status === 204) {
          failures = 0;
          return;
        }
        if (!isTransient(status)) {
          // Refused as sent: only the key being revoked could explain it, and the till waits on these.
          if (answer) ping();
          return;
        }
        if (first) failures += 1;
        if (failures >= 2 && state === 'open') {
          failures = 0;
          return goDown();
        }
        if (retriesLeft > 0 && state === 'open' && !hidden) {
          const timer = setTimeout(() => {
            retryTimers.delete(timer);
            if (!closed && state === 'open' && !hidden) send(message, retriesLeft - 1, false);
          }, RETRY_DELAY_MS);
          retryTimers.add(timer);
        }
      });
  };

  function post(message: DisplayToTillMessage) {
    if (closed || state === 'revoked') return;
    send(message, ANSWERS.has(message.type) ? ANSWER_RETRIES : 0, true);
  }

  const stopWake = env.onWake(() => {
    if (closed || state !== 'down') return;
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = null;
    connect();
  });
  const stopHidden = env.onHidden((isHidden) => {
    hidden = isHidden;
    if (isHidden) cancelRetries();
  });

  connect();

  return {
    clientId,
    state: () => state,
    onState(listener) {
      stateListeners.add(listener);
      return () => stateListeners.delete(listener);
    },
    post,
    subscribe(handler) {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    close() {
      if (closed) return;
      closed = true;
      stopTimers();
      closeStream();
      stopWake();
      stopHidden();
      handlers.clear();
      stateListeners.clear();
    },
  };
}

/** The browser's own event stream, requests, timers and page events. */
export function browserLanEnvironment(storage: DeviceStorage): LanEnvironment {
  return {
    openStream: (url) => new EventSource(url) as unknown as EventStreamLike,
    request: async (url, init) => {
      const response = await fetch(url, {
        method: init.method,
        headers: init.headers,
        body: init.body,
        // `/send` may finish after the page is hidden; `/ping` must reach the server.
        keepalive: init.method === 'POST',
        cache: 'no-store',
      });
      return response.status;
    },
    random: Math.random,
    randomBytes(count) {
      const bytes = new Uint8Array(count);
      if (globalThis.crypto?.getRandomValues) return globalThis.crypto.getRandomValues(bytes);
      for (let index = 0; index < count; index += 1) bytes[index] = Math.floor(Math.random() * 256);
      return bytes;
    },
    onWake(handler) {
      const visible = () => {
        if (document.visibilityState === 'visible') handler();
      };
      document.addEventListener('visibilitychange', visible);
      window.addEventListener('online', handler);
      return () => {
        document.removeEventListener('visibilitychange', visible);
        window.removeEventListener('online', handler);
      };
    },
    onHidden(handler) {
      const hide = () => handler(true);
      const show = () => handler(false);
      window.addEventListener('pagehide', hide);
      window.addEventListener('pageshow', show);
      return () => {
        window.removeEventListener('pagehide', hide);
        window.removeEventListener('pageshow', show);
      };
    },
    storage,
  };
}
