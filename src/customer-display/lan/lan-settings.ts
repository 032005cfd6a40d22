/**
 * This till's LAN display link settings under `caisse.customer-display.lan`: the display key the
 * server accepts and the port it listens on. Read once, each invalid field replaced (a new key, the
 * default port) and the record written back then, so the stored key is always one the display page
 * accepts too.
 */
import { readStored, writeStored } from '../../services/web-storage.ts';

export interface LanDisplaySettings {
  secret: string;
  port: number;
}

export const LAN_SETTINGS_KEY = 'caisse.customer-display.lan';
export const DEFAULT_LAN_PORT = 47815;

// The native server also takes "=", which the display page refuses in a pairing link: keep to what both take.
const SECRET = /^[A-Za-z0-9_-]{32,128}$/;

export const isLanSecret = (value: unknown): value is string => typeof value === 'string' && SECRET.test(value);
export const isLanPort = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 1024 && (value as number) <= 65535;

/** 32 bytes of the secure random source as base64url without padding (43 characters). */
export function newLanSecret(randomBytes: (length: number) => Uint8Array = (length) => crypto.getRandomValues(new Uint8Array(length))): string {
  const bytes = randomBytes(32);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function parsed(text: string | null): Record<string, unknown> {
  try {
    const value: unknown = text === null ? null : JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The settings a stored text gives, and whether any field had to be replaced. */
export function readLanSettings(text: string | null, newSecret: () => string): { settings: LanDisplaySettings; replaced: boolean } {
  const raw = parsed(text);
  const secret = isLanSecret(raw.secret) ? raw.secret : newSecret();
  const port = isLanPort(raw.port) ? raw.port : DEFAULT_LAN_PORT;
  return { settings: { secret, port }, replaced: secret !== raw.secret || port !== raw.port };
}

interface StoreOptions {
  read(): string | null;
  write(json: string): void;
  newSecret(): string;
}

export function createLanSettingsStore({ read, write, newSecret }: StoreOptions) {
  let current: LanDisplaySettings | null = null;
  const listeners = new Set<() => void>();
  const store = (next: LanDisplaySettings) => {
    current = next;
    try {
      write(JSON.stringify(next));
    } catch {
      // The in-memory settings still hold for this run.
    }
  };
  const changed = () => {
    for (const listener of [...listeners]) listener();
  };
  const get = (): LanDisplaySettings => {
    if (current) return current;
    const { settings, replaced } = readLanSettings(read(), newSecret);
    if (replaced) store(settings);
    current = settings;
    return settings;
  };
  return {
    get,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** A new key: every paired display loses access, since the server takes only the current one. */
    regenerateSecret(): void {
      store({ ...get(), secret: newSecret() });
      changed();
    },
    /** Keeps the port the server actually bound, when it is a valid one and another than the stored one. */
    adoptPort(port: number): void {
      if (!isLanPort(port) || port === get().port) return;
      store({ ...get(), port });
      changed();
    },
  };
}

export type LanSettingsStore = ReturnType<typeof createLanSettingsStore>;

export const lanDisplaySettings: LanSettingsStore = createLanSettingsStore({
  read: () => readStored('local', LAN_SETTINGS_KEY),
  write: (json) => void writeStored('local', LAN_SETTINGS_KEY, json),
  newSecret: () => newLanSecret(),
});
