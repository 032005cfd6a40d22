/**
 * What the till knows of its LAN display server for the page's lifetime, shared by the keeper, the
 * settings section, the pairing panel and the LAN link: the last status, why the last start
 * failed, and whether the server had to take another port than the one asked for.
 */
export interface LanClient {
  id: string;
  sinceMs: number;
}

export interface LanDisplayStatus {
  running: boolean;
  port: number | null;
  ip: string | null;
  ipIsPrivate: boolean;
  clients: LanClient[];
  pairing: { expiresAtMs: number } | null;
}

export type LanStartFailure = 'none' | 'bind' | 'other';

export const DEFAULT_LAN_STATUS: LanDisplayStatus = { running: false, port: null, ip: null, ipIsPrivate: true, clients: [], pairing: null };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** A client list as the server reports it, or null when any entry lacks a text id or a numeric time. */
export function lanClientsOf(value: unknown): LanClient[] | null {
  if (!Array.isArray(value)) return null;
  const clients: LanClient[] = [];
  for (const entry of value) {
    if (!isRecord(entry) || typeof entry.id !== 'string' || !isNumber(entry.sinceMs)) return null;
    clients.push({ id: entry.id, sinceMs: entry.sinceMs });
  }
  return clients;
}

/** A fresh status of known fields, or null for an answer without a boolean `running` and a client list. */
export function lanStatusOf(value: unknown): LanDisplayStatus | null {
  if (!isRecord(value) || typeof value.running !== 'boolean' || !Array.isArray(value.clients)) return null;
  const pairing = isRecord(value.pairing) && isNumber(value.pairing.expiresAtMs) ? { expiresAtMs: value.pairing.expiresAtMs } : null;
  return {
    running: value.running,
    port: Number.isInteger(value.port) ? (value.port as number) : null,
    ip: typeof value.ip === 'string' ? value.ip : null,
    ipIsPrivate: value.ipIsPrivate === true,
    clients: lanClientsOf(value.clients) ?? [],
    pairing,
  };
}

/** A value with listeners; a new value that reads the same as JSON changes nothing. */
export function createSharedValue<T>(initial: T) {
  let current = initial;
  let json = JSON.stringify(initial);
  const listeners = new Set<() => void>();
  return {
    get: (): T => current,
    set(next: T): void {
      const nextJson = JSON.stringify(next);
      if (nextJson === json) return;
      current = next;
      json = nextJson;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type SharedValue<T> = ReturnType<typeof createSharedValue<T>>;

export function createLanState() {
  return {
    status: createSharedValue<LanDisplayStatus>(DEFAULT_LAN_STATUS),
    startFailure: createSharedValue<LanStartFailure>('none'),
    /** Set when the server reported another port than the one asked for: paired displays lost it. */
    addressChanged: createSharedValue(false),
  };
}

export type LanState = ReturnType<typeof createLanState>;

export const lanState: LanState = createLanState();
