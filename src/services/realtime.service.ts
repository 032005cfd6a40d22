import { changeKinds, isChangeKind, type ChangeKind } from './invalidation.ts';

export const FIRST_RETRY_MS = 2000;
export const LONGEST_RETRY_MS = 60_000;
export const DEBOUNCE_MS = 250;

export type StreamState = 'idle' | 'connecting' | 'open' | 'waiting' | 'stopped';

/** The little of an event source the client needs (the browser's EventSource fits). */
export interface StreamSource {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  close(): void;
}

export interface RealtimeDependencies {
  /** POST `/realtime/ticket`; throws on any failure. */
  buyTicket(): Promise<string>;
  openStream(url: string): StreamSource;
  streamUrl(ticket: string): string;
  updateRequired(): boolean;
  /** The debounced kinds, once per burst. */
  invalidate(kinds: ReadonlySet<ChangeKind>): void;
  onEvent(kind: ChangeKind, terminalId: string | undefined): void;
  /** The stream opened (true) or is no longer open (false). */
  onLive(live: boolean): void;
  onUpdateCheck(): void;
  reportSuccess(): void;
  streamCheck(): void;
}

export type RealtimeLine =
  | { type: 'change'; kind: ChangeKind; terminalId?: string }
  | { type: 'platform-update' }
  | null;

/** One data line of the stream; anything but a valid version-1 change or platform event reads as null. */
export function readLine(data: string): RealtimeLine {
  let event: unknown;
  try {
    event = JSON.parse(data);
  } catch {
    return null;
  }
  if (typeof event !== 'object' || event === null) return null;
  const { v, kind, scope, establishmentId, terminalId } = event as Record<string, unknown>;
  if (v !== 1) return null;
  if (scope === 'platform') return kind === 'app_update.available' ? { type: 'platform-update' } : null;
  if (!isChangeKind(kind) || typeof establishmentId !== 'string' || establishmentId === '') return null;
  return { type: 'change', kind, ...(typeof terminalId === 'string' ? { terminalId } : {}) };
}

/** Collects kinds for 250 ms after the first one, then hands the set over once. */
export function createKindQueue(flush: (kinds: ReadonlySet<ChangeKind>) => void) {
  let pending = new Set<ChangeKind>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    add(kind: ChangeKind): void {
      pending.add(kind);
      timer ??= setTimeout(() => {
        const kinds = pending;
        pending = new Set();
        timer = undefined;
        flush(kinds);
      }, DEBOUNCE_MS);
    },
    cancel(): void {
      clearTimeout(timer);
      timer = undefined;
      pending = new Set();
    },
  };
}

/**
 * The change stream of one session: buys a ticket, opens the stream, and reconnects after any
 * failure with a doubling wait (2 s up to 60 s, back to 2 s once open). It never gives up, except
 * when the service requires an update.
 */
export function createRealtimeClient(deps: RealtimeDependencies) {
  let state: StreamState = 'idle';
  let delay = FIRST_RETRY_MS;
  let source: StreamSource | null = null;
  let reconnect: ReturnType<typeof setTimeout> | undefined;
  let generation = 0;
  const queue = createKindQueue(deps.invalidate);

  const scheduleReconnect = () => {
    state = 'waiting';
    const wait = delay;
    delay = Math.min(delay * 2, LONGEST_RETRY_MS);
    reconnect = setTimeout(() => void connect(), wait);
  };

  const connect = async () => {
    if (deps.updateRequired()) {
      state = 'stopped';
      return;
    }
    const mine = ++generation;
    state = 'connecting';
    let ticket: string;
    try {
      ticket = await deps.buyTicket();
    } catch {
      if (mine === generation) scheduleReconnect();
      return;
    }
    if (mine !== generation) return;
    const opened = deps.openStream(deps.streamUrl(ticket));
    source = opened;
    opened.onopen = () => {
      state = 'open';
      delay = FIRST_RETRY_MS;
      deps.onLive(true);
      deps.reportSuccess();
      // Whatever changed while the stream was down is read again.
      for (const kind of changeKinds) queue.add(kind);
    };
    opened.onmessage = (event) => {
      const line = readLine(String(event.data));
      if (line?.type === 'platform-update') deps.onUpdateCheck();
      else if (line?.type === 'change') {
        queue.add(line.kind);
        deps.onEvent(line.kind, line.terminalId);
      }
    };
    opened.onerror = () => {
      deps.streamCheck();
      opened.close();
      if (source !== opened) return;
      source = null;
      deps.onLive(false);
      scheduleReconnect();
    };
  };

  return {
    state: () => state,
    start(): void {
      if (state !== 'idle') return;
      delay = FIRST_RETRY_MS;
      void connect();
    },
    stop(): void {
      generation++;
      clearTimeout(reconnect);
      queue.cancel();
      source?.close();
      source = null;
      deps.onLive(false);
      if (state !== 'stopped') state = 'idle';
    },
  };
}
