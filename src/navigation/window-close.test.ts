import { describe, expect, it, vi } from 'vitest';
import { createLeaveGuard } from './leave-guard.ts';
import { interceptWhileGuarding, interceptWindowClose } from './window-close.ts';

type Payload = { label: string; id?: number };

/** The host's side of the bridge: a listener table and the answers it was sent. */
function fakeHost(options: { listenFails?: boolean } = {}) {
  const handlers: ((payload: Payload) => void)[] = [];
  const answers: [number, string][] = [];
  let listens = 0;
  const host = {
    setting: 'desktop' as 'desktop' | 'browser',
    windowLabel: 'main',
    listen: async <T,>(_event: string, handler: (payload: T) => void): Promise<() => void> => {
      listens++;
      if (options.listenFails) throw new Error('not allowed');
      const typed = handler as (payload: Payload) => void;
      handlers.push(typed);
      return () => void handlers.splice(handlers.indexOf(typed), 1);
    },
    invoke: async <T,>(_command: string, args?: Record<string, unknown>): Promise<T> => {
      answers.push([args!.id as number, args!.answer as string]);
      return null as T;
    },
  };
  const request = (payload: Payload) => handlers.forEach((handler) => handler(payload));
  return { host, answers, request, listening: () => handlers.length, listens: () => listens };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('window close through the leave guard', () => {
  it('closes at once when nothing is dirty, and ignores other windows and id-less requests', async () => {
    const { host, answers, request } = fakeHost();
    interceptWindowClose(createLeaveGuard(), host);
    await settle();
    request({ label: 'customer-display', id: 1 });
    request({ label: 'main' });
    request({ label: 'main', id: 2 });
    expect(answers).toEqual([[2, 'asking'], [2, 'close']]);
  });

  it.each([
    ['leave', 'close'],
    ['stay', 'stay'],
  ] as const)('with unsaved edits the user decides (%s)', async (choice, answer) => {
    const guard = createLeaveGuard();
    guard.register({ read: () => true });
    const { host, answers, request } = fakeHost();
    interceptWindowClose(guard, host);
    await settle();
    request({ label: 'main', id: 7 });
    expect(answers).toEqual([[7, 'asking']]);
    expect(guard.snapshot().pending).not.toBeNull();
    if (choice === 'leave') guard.confirm();
    else guard.cancel();
    expect(answers).toEqual([[7, 'asking'], [7, answer]]);
  });

  it('a second request while the user is asked is acknowledged and answered in place of the first', async () => {
    const guard = createLeaveGuard();
    guard.register({ read: () => true });
    const { host, answers, request } = fakeHost();
    interceptWindowClose(guard, host);
    await settle();
    request({ label: 'main', id: 1 });
    request({ label: 'main', id: 2 });
    guard.confirm();
    expect(answers).toEqual([[1, 'asking'], [2, 'asking'], [2, 'close']]);
  });

  it('stops listening when stopped, even before the listener was in place', async () => {
    const { host, listening } = fakeHost();
    interceptWindowClose(createLeaveGuard(), host)();
    await settle();
    expect(listening()).toBe(0);
  });

  it('says so when the host refuses the interception, and installs nothing outside the desktop host', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    interceptWindowClose(createLeaveGuard(), fakeHost({ listenFails: true }).host);
    await settle();
    expect(warn).toHaveBeenCalledWith('window close interception refused');
    const browser = fakeHost();
    browser.host.setting = 'browser';
    interceptWindowClose(createLeaveGuard(), browser.host);
    expect(browser.listens()).toBe(0);
    warn.mockRestore();
  });

  it('listens only while a source of unsaved edits is registered', async () => {
    const guard = createLeaveGuard();
    const { host, listening, answers, request } = fakeHost();
    const stop = interceptWhileGuarding(guard, host);
    await settle();
    expect(listening()).toBe(0);
    const first = guard.register({ read: () => false });
    const second = guard.register({ read: () => false });
    await settle();
    expect(listening()).toBe(1);
    first();
    first(); // unregistering twice changes nothing
    await settle();
    expect(listening()).toBe(1);
    request({ label: 'main', id: 3 });
    expect(answers).toEqual([[3, 'asking'], [3, 'close']]);
    second();
    await settle();
    expect(listening()).toBe(0);
    guard.register({ read: () => true });
    stop();
    await settle();
    expect(listening()).toBe(0);
  });
});
