import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

vi.mock('./api.ts', () => ({ apiFetch: vi.fn(() => Promise.resolve(new Response(null, { status: 204 }))), apiUrl: (path: string) => `http://service${path}` }));

const { apiFetch } = await import('./api.ts');
const { createDiagnosticsLog, installDiagnosticsHooks, DIAGNOSTICS_KEY } = await import('./diagnostics.service.ts');
const { installCrashReporter } = await import('./crash-reporter.ts');

const context = { version: '…', establishmentId: null, register: null, role: null, locale: 'fr' };
const stored = () => JSON.parse(localStorage.getItem(DIAGNOSTICS_KEY) ?? '[]') as { id: number; kind: string }[];

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.mocked(apiFetch).mockClear();
});
afterEach(() => vi.useRealTimers());

describe('the log', () => {
  test('restores the stored entries, numbers on from the largest id and adds a boot entry', () => {
    localStorage.setItem(DIAGNOSTICS_KEY, JSON.stringify([{ id: 41, at: 1, kind: 'console', level: 'warn', text: 'old' }, { junk: true }]));
    const log = createDiagnosticsLog();
    log.start(context);
    expect(log.entries().map((entry) => [entry.id, entry.kind])).toEqual([[41, 'console'], [42, 'boot']]);
  });

  test('an unreadable store starts empty', () => {
    localStorage.setItem(DIAGNOSTICS_KEY, '{not json');
    const log = createDiagnosticsLog();
    log.start(context);
    expect(log.entries()).toHaveLength(1);
  });

  test('keeps the last 200: the 201st entry drops the oldest', () => {
    const log = createDiagnosticsLog();
    log.start(context);
    for (let index = 0; index < 200; index += 1) log.console('error', [`line ${index}`]);
    expect(log.entries()).toHaveLength(200);
    expect(log.entries()[0]).toMatchObject({ kind: 'console', text: 'line 0' });
    expect(stored()).toHaveLength(200);
  });

  test('ordinary entries wait in memory for the next important one', () => {
    const log = createDiagnosticsLog();
    log.start(context);
    log.request('GET', '/products', 200, 12.4);
    log.console('log', ['hello']);
    expect(stored()).toHaveLength(1);
    log.request('GET', '/products', 503, 40);
    expect(stored().map((entry) => entry.kind)).toEqual(['boot', 'request', 'console', 'request']);
    expect(log.entries()[1]).toMatchObject({ ms: 12 });
  });

  test('the version given later rewrites the last boot entry', () => {
    const log = createDiagnosticsLog();
    log.start(context);
    log.updateContext({ version: '1.114.0' });
    expect(stored().at(-1)).toMatchObject({ kind: 'boot', version: '1.114.0' });
  });

  test('console arguments become masked text, cut at 400 characters', () => {
    const log = createDiagnosticsLog();
    log.start(context);
    log.console('error', ['client', { email: 'jeanne@exemple.fr' }, new TypeError('tel 06 12 34 56 78')]);
    expect(log.entries().at(-1)).toMatchObject({ text: 'client {"email":"[email]"} TypeError: tel [phone]' });
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    log.console('warn', ['x'.repeat(500), circular]);
    const text = (log.entries().at(-1) as { text: string }).text;
    expect(text).toHaveLength(400);
    expect(text.endsWith('…')).toBe(true);
    log.console('warn', [circular]);
    expect(log.entries().at(-1)).toMatchObject({ text: '[unserialisable object]' });
  });

  test('a full storage never breaks the till', () => {
    const log = createDiagnosticsLog();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => {
      log.start(context);
      log.fault('boom');
    }).not.toThrow();
    vi.restoreAllMocks();
    expect(log.entries()).toHaveLength(2);
  });
});

test('the report text has its header and one line per entry', () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 11, 21, 9, 5, 7));
  const log = createDiagnosticsLog();
  log.start({ version: '1.114.0', establishmentId: 'shop-1', register: 'Caisse 1', role: 'owner', locale: 'fr' });
  log.console('warn', ['low paper']);
  log.request('post', '/sales', 0, 3001);
  log.request('GET', '/sales', 409, 20, 'VERSION_CONFLICT');
  log.fault('TypeError: x is undefined', 'at a\nat b');
  const lines = log.reportText(new Date(Date.UTC(2026, 11, 21, 8, 5, 7))).split('\n');
  expect(lines.slice(0, 3)).toEqual(['Caisse Tarvo 1.114.0', 'establishment=shop-1 register=Caisse 1', 'role=owner locale=fr']);
  expect(lines[3]).toMatch(/^copied 2026-12-21T08:05:07.000Z \(local times below, UTC[+-]\d\d:\d\d\)$/);
  expect(lines.slice(4)).toEqual([
    '',
    '',
    '--- app start (1.114.0) ---',
    '',
    '09:05:07 WARN low paper',
    '09:05:07 POST /sales -> network failure (3001ms)',
    '09:05:07 GET /sales -> 409 (20ms) VERSION_CONFLICT',
    '09:05:07 CRASH TypeError: x is undefined',
    'at a',
    'at b',
  ]);
  expect(createDiagnosticsLog().reportText()).toBe('Caisse Tarvo\n');
});

describe('hooks and crash reports', () => {
  test('window errors and rejections are faults; the console still prints', () => {
    const log = createDiagnosticsLog();
    log.start(context);
    const printed = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const remove = installDiagnosticsHooks(log);
    try {
      console.warn('careful');
      window.dispatchEvent(new ErrorEvent('error', { message: 'Uncaught Error: boom', error: new Error('boom') }));
      const rejection = new Event('unhandledrejection') as PromiseRejectionEvent;
      Object.defineProperty(rejection, 'reason', { value: 'plain value' });
      window.dispatchEvent(rejection);
      expect(printed).toHaveBeenCalledWith('careful');
    } finally {
      remove();
      printed.mockRestore();
    }
    expect(log.entries().slice(1).map((entry) => ('text' in entry ? entry.text : entry.kind))).toEqual([
      'careful',
      'Uncaught Error: boom',
      'Unhandled rejection: plain value',
    ]);
  });

  test('eleven faults send ten reports at most, at least a minute apart, only while signed in', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const log = createDiagnosticsLog();
    log.start({ ...context, version: '1.114.0', register: 'Caisse 1' });
    installCrashReporter(log);
    log.fault('signed out');
    expect(apiFetch).not.toHaveBeenCalled();

    sessionStorage.setItem('jwt', 'session-token');
    log.fault('first');
    log.fault('too soon');
    expect(apiFetch).toHaveBeenCalledTimes(1);
    for (let index = 0; index < 11; index += 1) {
      vi.advanceTimersByTime(60_000);
      log.fault(`fault ${index}`);
    }
    expect(apiFetch).toHaveBeenCalledTimes(10);

    const [url, init] = vi.mocked(apiFetch).mock.calls[0]!;
    expect(url).toBe('http://service/diagnostics');
    expect(new Headers(init!.headers).get('Authorization')).toBe('Bearer session-token');
    const body = JSON.parse(init!.body as string) as Record<string, unknown>;
    expect(body).toMatchObject({ kind: 'error', message: 'first', stack: null, app_version: '1.114.0', platform: 'web', register_label: 'Caisse 1' });
    expect((body.entries as string[]).at(-1)).toMatch(/CRASH first$/);
  });
});
