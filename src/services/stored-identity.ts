import { readStored, readStoredJson, removeStored } from './web-storage.ts';

/** Web-storage keys of the till's identity and session records. */
export const storageKeys = {
  sessionToken: 'jwt',
  registerToken: 'tarvo.caisse.registerToken',
  registerLabel: 'tarvo.caisse.terminalLabel',
  resident: 'tarvo.caisse.resident',
  handover: 'handover',
  training: 'tarvo.caisse.training',
  trainingExercise: 'tarvo.caisse.training.exercise',
  trainingReturned: 'tarvo.caisse.training.returned',
} as const;

export interface TrainingRecord {
  token: string;
  supervisorName: string;
  doneEarlier?: string[];
  sessionId?: string;
}

/** The stored training session, or null for any other shape. */
export function storedTraining(): TrainingRecord | null {
  const value = readStoredJson('session', storageKeys.training);
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.token !== 'string' || record.token === '' || typeof record.supervisorName !== 'string') return null;
  if (record.doneEarlier !== undefined && !(Array.isArray(record.doneEarlier) && record.doneEarlier.every((id) => typeof id === 'string'))) {
    return null;
  }
  if (record.sessionId !== undefined && typeof record.sessionId !== 'string') return null;
  return record as unknown as TrainingRecord;
}

export function storedSessionToken(): string | null {
  return readStored('session', storageKeys.sessionToken) || null;
}

/** The token requests are made with: the training token while training, else the session token. */
export function currentToken(): string | null {
  return storedTraining()?.token ?? storedSessionToken();
}

export function storedRegisterToken(): string | null {
  return readStored('local', storageKeys.registerToken) || null;
}

export function storedResidentSecret(): string | null {
  const value = readStoredJson('local', storageKeys.resident) as { secret?: unknown } | null;
  return typeof value?.secret === 'string' && value.secret !== '' ? value.secret : null;
}

/** The till's own credentials, which must never reach a log. */
export function storedCredentials(): string[] {
  return [storedRegisterToken(), storedResidentSecret(), readStored('local', storageKeys.handover)].filter(
    (value): value is string => Boolean(value),
  );
}

/** Forgets which register this computer is: its token and the resident credential that opens it. */
export function forgetRegisterIdentity(): void {
  removeStored('local', storageKeys.registerToken);
  removeStored('local', storageKeys.resident);
}
