import type { QueryClient } from '@tanstack/react-query';
import { useSyncExternalStore } from 'react';
import type { AccountLanguageSync } from '../i18n/account-sync';
import { leaveTraining } from '../training/training.logic.ts';
import { sessionEnd, tokenRenewed, type SessionEndReason } from './api.ts';
import { managedReload } from './managed-reload.ts';
import { callService, ServiceAnswerError } from './remote-call.ts';
import { createEventSignal } from './signals.ts';
import {
  currentToken,
  storageKeys,
  storedRegisterToken,
  storedResident,
  storedSessionToken,
  storedTraining,
  type ResidentCredential,
} from './stored-identity.ts';
import { claimsOf } from './token-claims.ts';
import { readStored, removeStored, writeStored } from './web-storage.ts';

export interface EstablishmentChoice {
  ticket: string;
  establishments: { id: string; name: string }[];
}

/** An operator as the service returns it with a PIN switch or a resident restore. */
export interface Operator {
  id: string;
  first_name: string;
  last_name: string | null;
  avatar_hue?: number;
  role?: 'owner' | 'operator';
}

export interface SessionState {
  token: string | null;
  handoverToken: string | null;
  lockedInThisRun: boolean;
  endReason: SessionEndReason | null;
  choice: EstablishmentChoice | null;
  /** Signed out on purpose in this run: the keypad does not reopen by itself. */
  justSignedOut: boolean;
  /** Came back to the keypad from the e-mail sign-in: an empty keypad does not send them back. */
  cameFromSignIn: boolean;
  restoring: boolean;
  /** The operator the last switch or restore returned, for that token, until GET `/users/me` answers. */
  knownOperator: { token: string; operator: Operator } | null;
}

type LoginReply =
  | { access_token: string; locale: string; resident_secret?: string }
  | { ticket: string; pick_establishment: true; establishments: { id: string; name: string }[] };

interface TokenReply {
  access_token: string;
  locale: string;
}

interface RestoreReply extends TokenReply {
  operator: Operator;
  resident_secret: string;
}

const RESTORE_TIMEOUT_MS = 10_000;

function initialState(): SessionState {
  const handoverToken = readStored('local', storageKeys.handover) || null;
  return {
    token: currentToken(),
    handoverToken,
    lockedInThisRun: Boolean(handoverToken) && readStored('session', storageKeys.handoverLive) === '1',
    endReason: null,
    choice: null,
    justSignedOut: false,
    cameFromSignIn: false,
    restoring: false,
    knownOperator: null,
  };
}

let state: SessionState = initialState();
const changed = createEventSignal();
let cache: QueryClient | null = null;
let account: AccountLanguageSync | null = null;

function update(patch: Partial<SessionState>): void {
  state = { ...state, ...patch };
  changed.emit();
}

export function sessionState(): SessionState {
  return state;
}

export function useSession(): SessionState {
  return useSyncExternalStore(changed.subscribe, sessionState);
}

export function writeResident(credential: ResidentCredential): void {
  writeStored('local', storageKeys.resident, JSON.stringify(credential));
}

export function removeResident(): void {
  removeStored('local', storageKeys.resident);
}

export function stayIntent(): boolean {
  return readStored('session', storageKeys.stayIntent) === '1';
}

function setStayIntent(stay: boolean): void {
  if (stay) writeStored('session', storageKeys.stayIntent, '1');
  else removeStored('session', storageKeys.stayIntent);
}

function clearLockStorage(): void {
  removeStored('local', storageKeys.handover);
  removeStored('session', storageKeys.handoverLive);
}

/** Every crossing between the real shop and training starts from an empty server-state cache. */
export function clearServerCache(): void {
  cache?.clear();
}

/** Takes a session token: a fresh cache, no training, no lock, no pending end or choice. */
export function adopt(token: string, language: string): void {
  cache?.clear();
  const hadTraining = storedTraining() !== null;
  removeStored('session', storageKeys.training);
  writeStored('session', storageKeys.sessionToken, token);
  clearLockStorage();
  sessionEnd.reset();
  update({ token, handoverToken: null, lockedInThisRun: false, endReason: null, choice: null, justSignedOut: false, cameFromSignIn: false });
  account?.accountLanguageKnown(language);
  if (hadTraining) managedReload();
}

/** First sign-in, password reset, sign-up, resident restore and operator switch bring their own token. */
export function adoptFromElsewhere(token: string, language: string): void {
  setStayIntent(false);
  adopt(token, language);
}

export async function login(email: string, password: string, stay: boolean): Promise<void> {
  const reply = await callService<LoginReply>('/auth/login', { body: { email, password, stay_signed_in: stay }, bearer: null });
  if ('pick_establishment' in reply) {
    setStayIntent(stay);
    update({ choice: { ticket: reply.ticket, establishments: reply.establishments } });
    return;
  }
  if (reply.resident_secret) {
    writeResident({ secret: reply.resident_secret, userId: claimsOf(reply.access_token).sub ?? '' });
    setStayIntent(false);
  } else {
    // A credential left by another user must not reopen the till on their account.
    removeResident();
    setStayIntent(stay);
  }
  adopt(reply.access_token, reply.locale);
}

export async function resolveEstablishment(establishmentId: string): Promise<void> {
  const choice = state.choice;
  if (!choice) return;
  const reply = await callService<TokenReply>('/auth/login/establishment', {
    body: { ticket: choice.ticket, establishment_id: establishmentId },
    bearer: null,
  });
  adopt(reply.access_token, reply.locale);
}

export function cancelEstablishmentChoice(): void {
  setStayIntent(false);
  update({ choice: null });
}

/** Forgets the session on this till only: nothing is sent to the service. */
export function localSignOut(): void {
  removeStored('session', storageKeys.sessionToken);
  const hadTraining = storedTraining() !== null;
  if (hadTraining) removeStored('session', storageKeys.training);
  update({ token: null, knownOperator: null });
  account?.forget();
  cache?.clear();
  if (hadTraining) managedReload();
}

export async function signOut(): Promise<void> {
  const leftTraining = await leaveTraining();
  if (storedSessionToken()) {
    removeResident();
    setStayIntent(false);
    const registerToken = storedRegisterToken();
    if (registerToken) {
      const bearer = sessionEnd.get() ? registerToken : storedSessionToken();
      await callService('/terminals/me/resident', { method: 'DELETE', bearer }).catch(() => {});
    }
  }
  clearLockStorage();
  sessionEnd.reset();
  update({ handoverToken: null, lockedInThisRun: false, endReason: null, justSignedOut: true });
  localSignOut();
  if (leftTraining) managedReload();
}

/** Back to the operator keypad from the e-mail sign-in. */
export function returnToKeypad(): void {
  update({ justSignedOut: false, cameFromSignIn: true });
}

/** From the keypad or the lock to the e-mail sign-in: a sign-out, which also ends the lock. */
export function showEmailSignIn(): void {
  void signOut();
}

/** Locks the till for a PIN hand-over; the caller has passed the leave guard and reset the ticket. */
export async function lock(): Promise<void> {
  const leftTraining = await leaveTraining();
  const token = storedSessionToken();
  if (!token) return;
  const { handover_token: handoverToken } = await callService<{ handover_token: string }>('/operators/lock', { method: 'POST', bearer: token });
  removeResident();
  setStayIntent(false);
  writeStored('local', storageKeys.handover, handoverToken);
  writeStored('session', storageKeys.handoverLive, '1');
  sessionEnd.reset();
  update({ handoverToken, lockedInThisRun: true, endReason: null });
  localSignOut();
  if (leftTraining) managedReload();
}

/** The PIN switch answered: the operator's token replaces the lock. */
export function adoptOperator(reply: TokenReply & { operator: Operator }): void {
  adoptFromElsewhere(reply.access_token, reply.locale);
  update({ knownOperator: { token: reply.access_token, operator: reply.operator } });
}

// --- resident restore -------------------------------------------------------------------------

let lastSecretTried: string | null = null;
let runningRestore: Promise<boolean> | null = null;

/** The service refused the secret (as opposed to not answering): it will never open again. */
export function isRestoreRefusal(error: unknown): boolean {
  if (error instanceof ServiceAnswerError && [401, 404, 409].includes(error.status)) return true;
  return error instanceof Error && error.message === 'RESIDENT_NOT_RECOGNISED';
}

/** Whether a restore may run now; a user id is given when a session of that user expired. */
export function restoreEligible(credential: ResidentCredential | null, registerToken: string | null, training: boolean, userId?: string): boolean {
  if (!credential || !registerToken || training) return false;
  return userId === undefined || (userId !== '' && userId === credential.userId);
}

/** Reopens the till on its resident operator's account; each secret is tried once per page load. */
export function restoreResident(userId?: string): Promise<boolean> {
  const credential = storedResident();
  const registerToken = storedRegisterToken();
  if (!restoreEligible(credential, registerToken, storedTraining() !== null, userId)) return Promise.resolve(false);
  const secret = credential!.secret;
  if (secret === lastSecretTried) return runningRestore ?? Promise.resolve(false);
  lastSecretTried = secret;
  update({ restoring: true });
  runningRestore = callService<RestoreReply>('/terminals/me/resident/session', { body: { secret }, bearer: registerToken, timeoutMs: RESTORE_TIMEOUT_MS })
    .then(
      (reply) => {
        writeResident({ secret: reply.resident_secret, userId: reply.operator.id });
        adoptOperator(reply);
        return true;
      },
      (error: unknown) => {
        if (isRestoreRefusal(error) && storedResident()?.secret === secret) removeResident();
        return false;
      },
    )
    .finally(() => {
      runningRestore = null;
      update({ restoring: false });
    });
  return runningRestore;
}

// --- wiring -----------------------------------------------------------------------------------

/** Connects the store to the cache, the account language and the client's signals; once per page. */
export function installSessionStore(queryClient: QueryClient, accountLanguage: AccountLanguageSync): void {
  cache = queryClient;
  account = accountLanguage;
  accountLanguage.attach({
    isRealSession: () => storedTraining() === null && storedSessionToken() !== null,
    patchLocale: (locale) => callService('/users/me', { method: 'PATCH', body: { locale } }).then(() => undefined),
  });
  sessionEnd.subscribe((reason) => {
    update({ endReason: reason });
    if (reason === 'account_gone') {
      removeResident();
      localSignOut();
    }
  });
  tokenRenewed.subscribe((token) => update({ token }));
}
