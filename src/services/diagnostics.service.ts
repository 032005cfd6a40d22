import { cutText, maskText, maskedRequestPath } from './masking.ts';
import { storedCredentials } from './stored-identity.ts';
import { readStoredJson, writeStored } from './web-storage.ts';

export const DIAGNOSTICS_KEY = 'tarvo.diagnostics.v1';
const MAX_ENTRIES = 200;
const MAX_TEXT = 400;

export interface DiagnosticsContext {
  version: string;
  establishmentId: string | null;
  register: string | null;
  role: string | null;
  locale: string;
}

export type ConsoleLevel = 'log' | 'warn' | 'error';
export type FaultKind = 'error' | 'unhandled_rejection';

export type DiagnosticsRecord =
  | { kind: 'boot'; version: string }
  | { kind: 'console'; level: ConsoleLevel; text: string }
  | { kind: 'request'; method: string; path: string; status: number; ms: number; body?: string }
  | { kind: 'fault'; text: string; stack?: string };

export type DiagnosticsEntry = DiagnosticsRecord & { id: number; at: number };

export interface FaultReport {
  kind: FaultKind;
  message: string;
  stack: string | null;
}

/** The version named before the host has told it. */
export const UNKNOWN_VERSION = '…';

/** Masked and cut, as everything that enters the log. */
function clean(text: string): string {
  return cutText(maskText(text, storedCredentials()), MAX_TEXT);
}

/** Faults, console warnings and errors, and failed requests. */
export function isAnomaly(entry: DiagnosticsRecord): boolean {
  switch (entry.kind) {
    case 'fault':
      return true;
    case 'console':
      return entry.level !== 'log';
    case 'request':
      return entry.status === 0 || entry.status >= 400;
    case 'boot':
      return false;
  }
}

function argumentText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return '[unserialisable object]';
  }
}

function isEntry(value: unknown): value is DiagnosticsEntry {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return Number.isInteger(entry.id) && typeof entry.at === 'number' && ['boot', 'console', 'request', 'fault'].includes(entry.kind as string);
}

const two = (value: number) => String(value).padStart(2, '0');
/** An entry's local time as hh:mm:ss. */
export const clock = (at: number) => {
  const date = new Date(at);
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
};
function utcOffset(at: Date): string {
  const minutes = -at.getTimezoneOffset();
  const sign = minutes < 0 ? '-' : '+';
  const absolute = Math.abs(minutes);
  return `${sign}${two(Math.floor(absolute / 60))}:${two(absolute % 60)}`;
}

function entryLines(entry: DiagnosticsEntry): string[] {
  const time = clock(entry.at);
  switch (entry.kind) {
    case 'boot':
      return ['', `--- app start (${entry.version}) ---`, ''];
    case 'console':
      return [`${time} ${entry.level.toUpperCase()} ${entry.text}`];
    case 'request': {
      const outcome = entry.status === 0 ? 'network failure' : String(entry.status);
      return [`${time} ${entry.method} ${entry.path} -> ${outcome} (${entry.ms}ms)${entry.body ? ` ${entry.body}` : ''}`];
    }
    case 'fault':
      return [`${time} CRASH ${entry.text}`, ...(entry.stack ? entry.stack.split('\n') : [])];
  }
}

/** The till's own short log, kept in local storage with personal data masked. */
export function createDiagnosticsLog() {
  let context: DiagnosticsContext | null = null;
  let log: DiagnosticsEntry[] = [];
  let nextId = 1;
  const listeners = new Set<() => void>();
  let reportFault: ((report: FaultReport) => void) | null = null;

  const save = () => {
    writeStored('local', DIAGNOSTICS_KEY, JSON.stringify(log));
  };
  const tell = () => {
    for (const listener of [...listeners]) {
      try {
        listener();
      } catch {
        // A failing screen must not stop the log.
      }
    }
  };
  const guarded = (action: () => void) => {
    try {
      action();
    } catch {
      // Diagnostics must never break the till.
    }
  };

  const api = {
    context: () => context,

    start(initial: DiagnosticsContext): void {
      guarded(() => {
        context = { ...initial };
        const stored = readStoredJson('local', DIAGNOSTICS_KEY);
        log = Array.isArray(stored) ? stored.filter(isEntry).slice(-MAX_ENTRIES) : [];
        nextId = log.reduce((largest, entry) => Math.max(largest, entry.id), 0) + 1;
        api.record({ kind: 'boot', version: initial.version });
      });
    },

    updateContext(partial: Partial<DiagnosticsContext>): void {
      guarded(() => {
        context = { ...(context ?? { version: UNKNOWN_VERSION, establishmentId: null, register: null, role: null, locale: 'fr' }), ...partial };
        if (partial.version !== undefined) {
          const boot = log.findLastIndex((entry) => entry.kind === 'boot');
          const version = partial.version;
          log = log.map((entry, index) => (index === boot && entry.kind === 'boot' ? { ...entry, version } : entry));
          save();
        }
        tell();
      });
    },

    record(entry: DiagnosticsRecord): void {
      guarded(() => {
        // A new array each time: screens read the log as a snapshot and redraw when it changes.
        log = [...log, { ...entry, id: nextId++, at: Date.now() }].slice(-MAX_ENTRIES);
        if (entry.kind === 'boot' || isAnomaly(entry)) save();
        tell();
      });
    },

    console(level: ConsoleLevel, args: readonly unknown[]): void {
      guarded(() => api.record({ kind: 'console', level, text: clean(args.map(argumentText).join(' ')) }));
    },

    request(method: string | undefined, url: string, status: number, ms: number, body?: string): void {
      guarded(() =>
        api.record({
          kind: 'request',
          method: (method || 'GET').toUpperCase(),
          path: maskedRequestPath(url),
          status,
          ms: Math.round(ms),
          ...(body ? { body: clean(body) } : {}),
        }),
      );
    },

    fault(text: string, stack?: string, kind: FaultKind = 'error'): void {
      guarded(() => {
        const message = clean(text);
        const cleanStack = stack ? clean(stack) : undefined;
        api.record({ kind: 'fault', text: message, ...(cleanStack ? { stack: cleanStack } : {}) });
        reportFault?.({ kind, message, stack: cleanStack ?? null });
      });
    },

    entries: (): readonly DiagnosticsEntry[] => log,

    clear(): void {
      guarded(() => {
        log = [];
        save();
        tell();
      });
    },

    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    /** What "copy" puts on the clipboard for support. */
    reportText(now: Date = new Date()): string {
      const header = context
        ? [
            `Caisse Tarvo ${context.version}`,
            `establishment=${context.establishmentId || '-'} register=${context.register || '-'}`,
            `role=${context.role || '-'} locale=${context.locale}`,
            `copied ${now.toISOString()} (local times below, UTC${utcOffset(now)})`,
          ]
        : ['Caisse Tarvo'];
      return [...header, '', ...log.flatMap(entryLines)].join('\n');
    },

    /** Where faults go to be reported; the crash reporter plugs in here. */
    onFault(reporter: ((report: FaultReport) => void) | null): void {
      reportFault = reporter;
    },
  };
  return api;
}

export type DiagnosticsLog = ReturnType<typeof createDiagnosticsLog>;

/** The till's one diagnostics log. */
export const diagnostics: DiagnosticsLog = createDiagnosticsLog();

/** Starts the log for this page load: version "…" until the host answers. */
export function startDiagnostics(locale: string, log: DiagnosticsLog = diagnostics): void {
  log.start({ version: UNKNOWN_VERSION, establishmentId: null, register: null, role: null, locale });
}

/**
 * Console lines, window errors and unhandled rejections go to the log; the console still prints.
 * Answers a function that takes the hooks off again.
 */
export function installDiagnosticsHooks(log: DiagnosticsLog = diagnostics): () => void {
  const originals = { log: console.log, warn: console.warn, error: console.error };
  for (const level of ['log', 'warn', 'error'] as const) {
    console[level] = (...args: unknown[]) => {
      originals[level].apply(console, args);
      log.console(level, args);
    };
  }
  const onError = (event: ErrorEvent) => {
    log.fault(event.message, event.error instanceof Error ? event.error.stack : undefined);
  };
  const onRejection = (event: PromiseRejectionEvent) => {
    const reason: unknown = event.reason;
    if (reason instanceof Error) log.fault(`${reason.name}: ${reason.message}`, reason.stack, 'unhandled_rejection');
    else log.fault(`Unhandled rejection: ${argumentText(reason)}`, undefined, 'unhandled_rejection');
  };
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
  return () => {
    Object.assign(console, originals);
    window.removeEventListener('error', onError);
    window.removeEventListener('unhandledrejection', onRejection);
  };
}
