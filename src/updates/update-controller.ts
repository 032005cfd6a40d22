/**
 * The update state a screen holds: status, pending update, install progress and the installed
 * version, with the checks, install and dismissal that move it. One per screen; framework-free,
 * screens subscribe to it.
 */
import { platform, type Setting } from '../platform';
import { checkForUpdate, type InstallProgress, type PendingUpdate } from './update-client';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'up_to_date' | 'installing' | 'error';

export interface UpdateState {
  status: UpdateStatus;
  pending: PendingUpdate | null;
  progress: InstallProgress;
  /** The version running, read from the host once; null while unknown or when it cannot tell. */
  installedVersion: string | null;
}

export interface UpdateControllerOptions {
  /** Checks once on start, silently. */
  auto?: boolean;
  /** Checks once on start, loudly, and again 30 s after every check that found nothing or failed. */
  mandatory?: boolean;
}

export interface CheckOptions {
  /** Leaves the state as it is while checking and on failure. */
  quiet?: boolean;
  /** A failure leaves `idle` rather than `error`. */
  silent?: boolean;
}

/** What the controller asks of the rest of the system; tests pass fakes. */
export interface UpdateControllerParts {
  setting: Setting;
  check: () => Promise<PendingUpdate | null>;
  installedVersion: () => Promise<string>;
}

export const MANDATORY_RECHECK_MS = 30_000;

const hostParts: UpdateControllerParts = {
  setting: platform.setting,
  check: () => checkForUpdate(),
  installedVersion: () => platform.version(),
};

export class UpdateController {
  private current: UpdateState = { status: 'idle', pending: null, progress: null, installedVersion: null };
  private readonly listeners = new Set<() => void>();
  private started = false;
  // The installed version and the first check come once in the controller's life.
  private used = false;
  private recheck: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly options: UpdateControllerOptions = {},
    private readonly parts: UpdateControllerParts = hostParts,
  ) {}

  get state(): UpdateState {
    return this.current;
  }

  /** In use while it has subscribers: it starts with the first and stops its timers when the last leaves. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    if (!this.started) this.start();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) this.stop();
    };
  }

  async check(options: CheckOptions = {}): Promise<void> {
    if (this.parts.setting === 'mobile') {
      // The platform's store delivers updates there.
      this.update({ status: 'idle', pending: null });
      return;
    }
    if (this.installing()) return;
    if (!options.quiet) this.update({ status: 'checking' });
    let pending: PendingUpdate | null;
    try {
      pending = await this.parts.check();
    } catch {
      if (options.quiet || this.installing()) return;
      this.update({ status: options.silent ? 'idle' : 'error', pending: null });
      return;
    }
    // An install started meanwhile keeps its state.
    if (this.installing()) return;
    this.update({ status: pending ? 'available' : 'up_to_date', pending });
  }

  async install(): Promise<void> {
    const { pending, status } = this.current;
    if (!pending || status === 'installing') return;
    this.update({ status: 'installing', progress: null });
    try {
      await pending.install((progress) => this.update({ progress }));
    } catch {
      this.update({ status: 'error' });
    }
  }

  dismiss(): void {
    this.update({ status: 'idle', pending: null });
  }

  // A method, not a field test: an install may start while a check awaits its answer.
  private installing(): boolean {
    return this.current.status === 'installing';
  }

  private start(): void {
    this.started = true;
    if (this.used) {
      // Back in use: a mandatory controller resumes its re-checks.
      this.update({});
      return;
    }
    this.used = true;
    this.parts.installedVersion().then(
      (installedVersion) => this.update({ installedVersion }),
      () => undefined,
    );
    if (this.options.mandatory) void this.check();
    else if (this.options.auto) void this.check({ silent: true });
  }

  private stop(): void {
    this.started = false;
    this.scheduleRecheck(false);
  }

  private update(change: Partial<UpdateState>): void {
    this.current = { ...this.current, ...change };
    const { status, pending } = this.current;
    this.scheduleRecheck(this.started && this.options.mandatory === true && pending === null && (status === 'up_to_date' || status === 'error'));
    for (const listener of [...this.listeners]) listener();
  }

  private scheduleRecheck(wanted: boolean): void {
    if (wanted && this.recheck === null) {
      this.recheck = setTimeout(() => {
        this.recheck = null;
        void this.check();
      }, MANDATORY_RECHECK_MS);
    } else if (!wanted && this.recheck !== null) {
      clearTimeout(this.recheck);
      this.recheck = null;
    }
  }
}
