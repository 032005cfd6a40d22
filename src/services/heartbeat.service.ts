import { updateRequired } from './api.ts';
import { callService } from './remote-call.ts';
import { storedRegisterToken } from './stored-identity.ts';

export const HEARTBEAT_EVERY_MS = 60_000;

/** One beat, unless the service refused this version or the till holds no register; failures are silent. */
export function beat(): void {
  const registerToken = storedRegisterToken();
  if (updateRequired.get() || !registerToken) return;
  // The client notes the failure in the diagnostics log; a 409 there is the taken-over rule.
  callService('/terminals/heartbeat', { method: 'POST', bearer: registerToken }).catch(() => {});
}

let timer: ReturnType<typeof setInterval> | null = null;

/** Tells the service every minute that the register lives, for the whole life of the page. */
export function startHeartbeat(): void {
  timer ??= setInterval(beat, HEARTBEAT_EVERY_MS);
}
