import { homedir } from 'node:os';
import { join } from 'node:path';
import { DEFAULT_HASH_COST, isValidHashCost } from './security/passwords.ts';

/** What one run of the stand-in is configured with; every value can come from the environment. */
export interface StandinSettings {
  host: string;
  port: number;
  dataDir: string;
  /** Requests from a till older than this answer 426; empty means any version is accepted. */
  minimumClientVersion: string;
  /** The release folder served at `/caisse/`; empty means `<dataDir>/releases`. */
  releaseDir: string;
  /** Extra page origins allowed by CORS, on top of loopback pages and the desktop host's scheme. */
  allowedOrigins: string[];
  /** The demo owner's password; generated at first seed when empty. */
  demoPassword: string;
  /** The demo operator's four-digit code; generated at first seed when empty. */
  demoPin: string;
  /** scrypt's work factor N for new password and code hashes (a power of two); stored hashes keep theirs. */
  passwordHashCost: number;
  tokenLifetimeSeconds: number;
  /** A valid token with less than this left is renewed through `X-Session-Token`. */
  renewWithinSeconds: number;
  bodyLimitBytes: number;
  /** Opens the routes tests read sent codes from and push platform events with; never on by default. */
  testRoutes: boolean;
  /** The development document store's port; its addresses are `http://localhost:<port>`. */
  documentStorePort: number;
  /** How long a signed document address stays valid. */
  documentLinkSeconds: number;
  /** For tests: each document answers "not ready" to this many requests first; 0 in normal runs. */
  documentNotReadyRequests: number;
  /** The most documents one export of a document list may hold. */
  documentExportMax: number;
  /** `scripted` switches the support messenger on for the till's scripted messenger; the real one is not reachable here. */
  messenger: 'off' | 'scripted';
  /** How many questions one user may ask the help's answer service in an hour. */
  helpAskLimitPerHour: number;
}

function defaultDataDir(env: NodeJS.ProcessEnv): string {
  const base = env.XDG_DATA_HOME || join(homedir(), '.local', 'share');
  return join(base, 'tarvo-standin');
}

function integer(value: string | undefined, fallback: number, name: string): number {
  if (value === undefined || value === '') return fallback;
  const parsed = Number(value);
  if (!Number.isSafeInteger(parsed) || parsed < 0) throw new Error(`${name} must be a whole number, got "${value}"`);
  return parsed;
}

function pin(value: string | undefined): string {
  if (!value) return '';
  if (!/^[0-9]{4}$/.test(value)) throw new Error(`TARVO_STANDIN_DEMO_PIN must be four digits, got "${value}"`);
  return value;
}

function messenger(value: string | undefined): StandinSettings['messenger'] {
  if (!value || value === 'off') return 'off';
  if (value !== 'scripted') throw new Error(`TARVO_STANDIN_MESSENGER must be off or scripted, got "${value}"`);
  return value;
}

function hashCost(value: string | undefined): number {
  const cost = integer(value, DEFAULT_HASH_COST, 'TARVO_STANDIN_HASH_COST');
  if (!isValidHashCost(cost)) throw new Error(`TARVO_STANDIN_HASH_COST must be a power of two above 1, got "${value}"`);
  return cost;
}

export function settingsFromEnvironment(env: NodeJS.ProcessEnv = process.env): StandinSettings {
  return {
    host: env.TARVO_STANDIN_HOST || '127.0.0.1',
    port: integer(env.TARVO_STANDIN_PORT, 3333, 'TARVO_STANDIN_PORT'),
    dataDir: env.TARVO_STANDIN_DATA || defaultDataDir(env),
    minimumClientVersion: env.TARVO_STANDIN_MIN_CLIENT_VERSION ?? '',
    releaseDir: env.TARVO_STANDIN_RELEASES ?? '',
    allowedOrigins: (env.TARVO_STANDIN_ORIGINS ?? '')
      .split(',')
      .map((origin) => origin.trim())
      .filter(Boolean),
    demoPassword: env.TARVO_STANDIN_DEMO_PASSWORD ?? '',
    demoPin: pin(env.TARVO_STANDIN_DEMO_PIN),
    passwordHashCost: hashCost(env.TARVO_STANDIN_HASH_COST),
    tokenLifetimeSeconds: integer(env.TARVO_STANDIN_TOKEN_LIFETIME, 8 * 3600, 'TARVO_STANDIN_TOKEN_LIFETIME'),
    renewWithinSeconds: integer(env.TARVO_STANDIN_RENEW_WITHIN, 3600, 'TARVO_STANDIN_RENEW_WITHIN'),
    bodyLimitBytes: integer(env.TARVO_STANDIN_BODY_LIMIT, 1024 * 1024, 'TARVO_STANDIN_BODY_LIMIT'),
    testRoutes: env.TARVO_STANDIN_TEST_ROUTES === '1',
    documentStorePort: integer(env.TARVO_STANDIN_DOCUMENT_PORT, 9000, 'TARVO_STANDIN_DOCUMENT_PORT'),
    documentLinkSeconds: integer(env.TARVO_STANDIN_DOCUMENT_LINK_SECONDS, 300, 'TARVO_STANDIN_DOCUMENT_LINK_SECONDS'),
    documentNotReadyRequests: integer(env.TARVO_STANDIN_DOCUMENT_NOT_READY, 0, 'TARVO_STANDIN_DOCUMENT_NOT_READY'),
    documentExportMax: integer(env.TARVO_STANDIN_DOCUMENT_EXPORT_MAX, 500, 'TARVO_STANDIN_DOCUMENT_EXPORT_MAX'),
    messenger: messenger(env.TARVO_STANDIN_MESSENGER),
    helpAskLimitPerHour: integer(env.TARVO_STANDIN_HELP_ASK_LIMIT, 20, 'TARVO_STANDIN_HELP_ASK_LIMIT'),
  };
}
