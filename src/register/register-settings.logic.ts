import { errorMessage, keyFor } from '../errors/code-table.ts';
import { registerErrors } from '../errors/shell-tables.ts';
import { isStaleRefusal } from '../cash/session-errors.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { managedReload } from '../services/managed-reload.ts';
import { removeResident } from '../services/session.service.ts';
import { forgetRegisterIdentity } from '../services/stored-identity.ts';
import { parseCountedCash } from './register.logic.ts';

export const LABEL_MAX_LENGTH = 60;
export const LABEL_SAVE_DELAY_MS = 700;
export const SAVED_NOTE_MS = 2_500;

export type LabelState = { kind: 'idle' } | { kind: 'saving' } | { kind: 'saved' } | { kind: 'error'; key: string };

/** Why a typed label cannot be saved, or null; an unchanged one is simply not sent. */
export function labelProblem(typed: string): 'register.label_required' | 'register.label_too_long' | null {
  const label = typed.trim();
  if (label === '') return 'register.label_required';
  return [...label].length > LABEL_MAX_LENGTH ? 'register.label_too_long' : null;
}

interface LabelAutosaveOptions {
  saved: string;
  save: (label: string) => Promise<void>;
  onState: (state: LabelState) => void;
  /** Text key of a failed save. */
  failureKey: (error: unknown) => string;
}

/** Saves a register label 700 ms after the last keystroke, or at once when the field is left. */
export function createLabelAutosave({ saved, save, onState, failureKey }: LabelAutosaveOptions) {
  let lastSaved = saved.trim();
  let typed = saved;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let savedNote: ReturnType<typeof setTimeout> | null = null;

  const flush = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    const label = typed.trim();
    const problem = labelProblem(typed);
    if (problem) return onState({ kind: 'error', key: problem });
    if (label === lastSaved) return;
    onState({ kind: 'saving' });
    save(label).then(
      () => {
        lastSaved = label;
        onState({ kind: 'saved' });
        if (savedNote) clearTimeout(savedNote);
        savedNote = setTimeout(() => onState({ kind: 'idle' }), SAVED_NOTE_MS);
      },
      (error: unknown) => onState({ kind: 'error', key: failureKey(error) }),
    );
  };

  return {
    typed(value: string) {
      typed = value;
      if (timer) clearTimeout(timer);
      timer = setTimeout(flush, LABEL_SAVE_DELAY_MS);
    },
    left: flush,
    dispose() {
      if (timer) clearTimeout(timer);
      if (savedNote) clearTimeout(savedNote);
    },
  };
}

export const relabelRegister = (id: string, label: string) =>
  callService(`/terminals/${encodeURIComponent(id)}`, { method: 'PATCH', body: { label } }).then(() => undefined);

/** This computer stops being a register; the adoption screen follows the reload. */
export function forgetThisRegister(): void {
  forgetRegisterIdentity();
  managedReload();
}

export const unlockKeypad = (id: string) => callService(`/terminals/${encodeURIComponent(id)}/unlock`, { method: 'POST' }).then(() => undefined);

/** Retiring is refused while the register's drawer is open: its cash must be counted first. */
export async function retireRegister(id: string, openDrawerTerminalIds: readonly string[]): Promise<void> {
  if (openDrawerTerminalIds.includes(id)) throw new Error('register.retire_blocked_open_drawer');
  await callService(`/terminals/${encodeURIComponent(id)}/revoke`, { method: 'POST' });
}

/** Ends a register's resident session; on this computer's register the local credential goes too. */
export async function endResidence(id: string, isThisRegister: boolean): Promise<void> {
  await callService(`/terminals/${encodeURIComponent(id)}/resident/end`, { method: 'POST' });
  if (isThisRegister) removeResident();
}

/** A claim code for a new register, or to move an existing one to another computer. */
export const issueClaimCode = (terminalId?: string) =>
  callService<{ code: string; expires_at: string }>('/terminals/claims', { body: terminalId ? { terminal_id: terminalId } : {} });

export type DrawerClose =
  | { ok: true }
  | { ok: false; key: 'register.counted_required' | 'register.counted_invalid' }
  /** Opened on an earlier business day: closing it needs a confirmation, then goes again forced. */
  | { ok: false; staleSince: string | null };

/** Closes another register's open drawer with the amount declared, in minor units. */
export async function closeOpenDrawer(terminalId: string, typed: string, forced = false): Promise<DrawerClose> {
  const counted = parseCountedCash(typed);
  if (!counted.ok) return { ok: false, key: counted.reason === 'empty' ? 'register.counted_required' : 'register.counted_invalid' };
  try {
    await callService(`/sessions/${encodeURIComponent(terminalId)}/close`, { body: { counted_cash_cents: counted.cents, ...(forced && { forced: true }) } });
  } catch (error) {
    if (forced || !isStaleRefusal(error)) throw error;
    const openedAt = error instanceof ServiceAnswerError ? error.body.opened_at : null;
    return { ok: false, staleSince: typeof openedAt === 'string' ? openedAt : null };
  }
  return { ok: true };
}

/** The text key of a failed register action: a refusal raised here is already a key, else the service's code decides. */
export function actionErrorKey(error: unknown): string {
  const message = errorMessage(error);
  return message.startsWith('register.') ? message : keyFor(registerErrors, error);
}
