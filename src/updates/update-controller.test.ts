import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { InstallProgress, PendingUpdate } from './update-client';
import { MANDATORY_RECHECK_MS, UpdateController, type UpdateControllerParts } from './update-controller';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

// An update whose install reports what `steps` says, then stays in flight until `finish`.
function pendingUpdate(version = '1.115.0') {
  const install = deferred<void>();
  const update: PendingUpdate = {
    version,
    currentVersion: '1.114.0',
    notes: null,
    notesHistory: [],
    install: vi.fn(async (onProgress: (progress: InstallProgress) => void) => {
      onProgress(40);
      return install.promise;
    }),
  };
  return { update, finishInstall: install };
}

// A fake updater: each check waits for the test to answer it.
function fakeParts(setting: UpdateControllerParts['setting'] = 'desktop') {
  const checks: ReturnType<typeof deferred<PendingUpdate | null>>[] = [];
  const parts: UpdateControllerParts = {
    setting,
    check: vi.fn(() => {
      const answer = deferred<PendingUpdate | null>();
      checks.push(answer);
      return answer.promise;
    }),
    installedVersion: vi.fn(async () => '1.114.0'),
  };
  return { parts, checks };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('UpdateController checks', () => {
  test('an ordinary check shows checking, then what it found', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    void controller.check();
    expect(controller.state.status).toBe('checking');
    const { update } = pendingUpdate();
    checks[0]!.resolve(update);
    await settle();
    expect(controller.state).toMatchObject({ status: 'available', pending: update });

    void controller.check();
    checks[1]!.resolve(null);
    await settle();
    expect(controller.state).toMatchObject({ status: 'up_to_date', pending: null });
  });

  test.for([
    [{}, 'error'],
    [{ silent: true }, 'idle'],
  ] as const)('a failed check %j clears the update and ends %s', async ([options, status]) => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    void controller.check();
    checks[0]!.resolve(pendingUpdate().update);
    await settle();
    void controller.check(options);
    checks[1]!.reject(new Error('UPDATE_NETWORK'));
    await settle();
    expect(controller.state).toMatchObject({ status, pending: null });
  });

  test('a quiet check changes nothing while it runs or when it fails', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    const { update } = pendingUpdate();
    void controller.check();
    checks[0]!.resolve(update);
    await settle();
    void controller.check({ quiet: true });
    expect(controller.state.status).toBe('available');
    checks[1]!.reject(new Error('UPDATE_NETWORK'));
    await settle();
    expect(controller.state).toMatchObject({ status: 'available', pending: update });
  });

  test('no check runs while installing, and one that ends during an install leaves it alone', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    void controller.check();
    checks[0]!.resolve(pendingUpdate().update);
    await settle();
    void controller.check({ quiet: true });
    void controller.install();
    checks[1]!.resolve(null);
    await settle();
    expect(controller.state).toMatchObject({ status: 'installing', progress: 40 });
    void controller.check();
    expect(parts.check).toHaveBeenCalledTimes(2);
  });

  test('on a mobile platform every check leaves idle without asking the updater', async () => {
    const { parts } = fakeParts('mobile');
    const controller = new UpdateController({ mandatory: true }, parts);
    controller.subscribe(() => undefined);
    await controller.check();
    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS * 2);
    expect(controller.state).toMatchObject({ status: 'idle', pending: null });
    expect(parts.check).not.toHaveBeenCalled();
  });
});

describe('UpdateController install and dismiss', () => {
  test('install shows progress; a failure is an error that keeps the update', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    await controller.install();
    expect(controller.state.status).toBe('idle');

    void controller.check();
    const { update, finishInstall } = pendingUpdate();
    checks[0]!.resolve(update);
    await settle();
    const installing = controller.install();
    expect(controller.state).toMatchObject({ status: 'installing', progress: 40 });
    void controller.install();
    expect(update.install).toHaveBeenCalledTimes(1);
    finishInstall.reject(new Error('UPDATE_SIGNATURE_INVALID'));
    await installing;
    expect(controller.state).toMatchObject({ status: 'error', pending: update });
  });

  test('dismiss forgets the update', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({}, parts);
    void controller.check();
    checks[0]!.resolve(pendingUpdate().update);
    await settle();
    controller.dismiss();
    expect(controller.state).toMatchObject({ status: 'idle', pending: null });
  });
});

describe('UpdateController on start', () => {
  test('reads the installed version once and tells subscribers', async () => {
    const { parts } = fakeParts();
    const controller = new UpdateController({}, parts);
    const listener = vi.fn();
    controller.subscribe(listener);
    controller.subscribe(() => undefined);
    await settle();
    expect(controller.state.installedVersion).toBe('1.114.0');
    expect(listener).toHaveBeenCalled();
    expect(parts.installedVersion).toHaveBeenCalledTimes(1);
    expect(parts.check).not.toHaveBeenCalled();
  });

  test('an unreadable installed version stays unknown', async () => {
    const { parts } = fakeParts();
    parts.installedVersion = () => Promise.reject(new Error('NOT_IN_HOST'));
    const controller = new UpdateController({}, parts);
    controller.subscribe(() => undefined);
    await settle();
    expect(controller.state.installedVersion).toBeNull();
  });

  test('auto checks once, silently', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({ auto: true }, parts);
    controller.subscribe(() => undefined);
    checks[0]!.reject(new Error('UPDATE_NETWORK'));
    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS * 2);
    expect(controller.state.status).toBe('idle');
    expect(parts.check).toHaveBeenCalledTimes(1);
  });

  test('mandatory checks loudly and again 30 s after nothing found or a failure, until an update comes', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({ mandatory: true }, parts);
    controller.subscribe(() => undefined);
    expect(controller.state.status).toBe('checking');
    checks[0]!.reject(new Error('UPDATE_NETWORK'));
    await settle();
    expect(controller.state.status).toBe('error');

    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS - 1);
    expect(parts.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(parts.check).toHaveBeenCalledTimes(2);
    checks[1]!.resolve(null);
    await settle();
    expect(controller.state.status).toBe('up_to_date');

    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS);
    checks[2]!.resolve(pendingUpdate().update);
    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS * 3);
    expect(controller.state.status).toBe('available');
    expect(parts.check).toHaveBeenCalledTimes(3);
  });

  test('mandatory stops re-checking while nothing uses it and resumes without a new first check', async () => {
    const { parts, checks } = fakeParts();
    const controller = new UpdateController({ mandatory: true }, parts);
    const leave = controller.subscribe(() => undefined);
    checks[0]!.resolve(null);
    await settle();
    leave();
    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS * 3);
    expect(parts.check).toHaveBeenCalledTimes(1);

    controller.subscribe(() => undefined);
    await settle();
    expect(parts.check).toHaveBeenCalledTimes(1);
    expect(parts.installedVersion).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(MANDATORY_RECHECK_MS);
    expect(parts.check).toHaveBeenCalledTimes(2);
  });
});
