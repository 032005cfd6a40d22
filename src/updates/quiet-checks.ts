/**
 * When the update prompt asks the release server, in the background: at once, every 6 hours and
 * whenever the service says a version was published, never twice within 30 seconds.
 */
export const CHECK_EVERY_MS = 6 * 60 * 60 * 1000;
export const CHECK_SPACING_MS = 30_000;

export interface QuietChecks {
  /** A check now, or at the end of the 30 seconds after the last one (one waits at most). */
  request(): void;
  stop(): void;
}

// The timer globals are read when called, so that tests' fake timers apply.
export function startQuietChecks(check: () => void, now: () => number = () => Date.now()): QuietChecks {
  let last: number | null = null;
  let deferred: ReturnType<typeof setTimeout> | null = null;
  const run = () => {
    last = now();
    check();
  };
  const request = () => {
    if (deferred !== null) return;
    const wait = last === null ? 0 : last + CHECK_SPACING_MS - now();
    if (wait <= 0) {
      run();
      return;
    }
    deferred = setTimeout(() => {
      deferred = null;
      run();
    }, wait);
  };
  const periodic = setInterval(request, CHECK_EVERY_MS);
  request();
  return {
    request,
    stop() {
      clearInterval(periodic);
      if (deferred !== null) clearTimeout(deferred);
      deferred = null;
    },
  };
}

export interface PromptFacts {
  signedIn: boolean;
  ticketCalm: boolean;
  blocked: boolean;
  pendingVersion: string | null;
  installing: boolean;
  /** The version the operator opened the prompt for from the badge. */
  openedFor: string | null;
  snoozed: boolean;
}

/** Whether the prompt shows: always while installing, else when nothing stands in its way. */
export function promptOpen(facts: PromptFacts): boolean {
  const { signedIn, ticketCalm, blocked, pendingVersion, installing, openedFor, snoozed } = facts;
  if (pendingVersion === null) return false;
  if (installing) return true;
  return signedIn && !blocked && (openedFor === pendingVersion || (ticketCalm && !snoozed));
}

/** Whether the top bar offers the pending update, the prompt being held back. */
export function badgeShown(facts: PromptFacts): boolean {
  return facts.signedIn && !facts.blocked && facts.pendingVersion !== null && !promptOpen(facts);
}
