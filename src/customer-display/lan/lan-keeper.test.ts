import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLanServerKeeper, KEEPER_POLL_MS, LAN_CLIENTS_EVENT } from './lan-keeper.ts';
import { DEFAULT_LAN_STATUS } from './lan-state.ts';
import { fakeLanServer, running } from './lan-testing.ts';

function keeperOver(server: ReturnType<typeof fakeLanServer>, setting: 'desktop' | 'browser' | 'mobile' = 'desktop') {
  const listeners = new Map<string, (payload: unknown) => void>();
  const keeper = createLanServerKeeper({
    setting,
    commands: server.commands,
    state: server.state,
    listen: (event, handler) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  });
  const run = (over: { tablets?: boolean; training?: boolean } = {}) => keeper.run({ tablets: true, training: false, ...server.settings.get(), ...over });
  return { run, listeners };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('LAN server keeper', () => {
  it.each([
    ['the option off', { tablets: false }],
    ['a training session', { training: true }],
  ])('with %s stops the server once since the load, even one this load never started', async (_name, inputs) => {
    const server = fakeLanServer();
    const { run } = keeperOver(server);
    server.state.status.set(running());
    run(inputs)();
    run(inputs)();
    await vi.runOnlyPendingTimersAsync();
    expect(server.calls.map(([name]) => name)).toEqual(['lan_display_stop']);
    expect(server.state.status.get()).toEqual(DEFAULT_LAN_STATUS);
  });

  it('starts with the stored key and port, polls every 10 s, and stops what it started once the option goes off', async () => {
    const server = fakeLanServer();
    const { run } = keeperOver(server);
    const end = run();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.named('lan_display_start')).toEqual([['lan_display_start', { secret: 'first'.padEnd(43, 'k'), port: 47815 }]]);
    expect(server.state.status.get().running).toBe(true);
    await vi.advanceTimersByTimeAsync(KEEPER_POLL_MS * 2);
    expect(server.named('lan_display_status')).toHaveLength(2);
    end();
    await vi.advanceTimersByTimeAsync(KEEPER_POLL_MS * 3);
    expect(server.named('lan_display_status')).toHaveLength(2);
    run({ tablets: false });
    await vi.advanceTimersByTimeAsync(0);
    expect(server.named('lan_display_stop')).toHaveLength(1);
    expect(server.state.status.get().running).toBe(false);
  });

  it('a start still answering when the option goes off leaves the status stopped', async () => {
    const server = fakeLanServer();
    let answer: (value: unknown) => void = () => {};
    server.answers.set('lan_display_start', () => new Promise((resolve) => (answer = resolve)));
    const { run } = keeperOver(server);
    const end = run();
    await vi.advanceTimersByTimeAsync(0);
    end();
    run({ tablets: false });
    answer(running());
    await vi.advanceTimersByTimeAsync(KEEPER_POLL_MS * 2);
    expect(server.state.status.get()).toEqual(DEFAULT_LAN_STATUS);
    expect(server.named('lan_display_status')).toEqual([]);
  });

  it('a reload with the option on hands the running server its key again and never stops it, so the displays stay paired', async () => {
    const server = fakeLanServer();
    keeperOver(server).run();
    keeperOver(server).run();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.calls.map(([name]) => name)).toEqual(['lan_display_start', 'lan_display_start']);
  });

  it('adopts the port the server fell back to and says the address changed; disconnect all starts with a new key', async () => {
    const server = fakeLanServer();
    server.answers.set('lan_display_start', () => running({ port: 40123 }));
    const { run } = keeperOver(server);
    let end = run();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.settings.get().port).toBe(40123);
    expect(server.state.addressChanged.get()).toBe(true);

    server.settings.regenerateSecret();
    end();
    end = run();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.named('lan_display_start').at(-1)).toEqual(['lan_display_start', { secret: 'new1'.padEnd(43, 'k'), port: 40123 }]);
    end();
  });

  it.each([
    ['a bind failure', () => Promise.reject(new Error('LAN_BIND_FAILED: port busy')), 'bind'],
    ['another error', () => Promise.reject(new Error('LAN_BAD_SECRET')), 'other'],
    ['an answer that is no status', () => ({ running: 'yes', clients: [] }), 'other'],
  ])('after %s records the failure, logs it and does not poll', async (_name, answer, failure) => {
    const server = fakeLanServer();
    server.answers.set('lan_display_start', answer);
    keeperOver(server).run();
    await vi.advanceTimersByTimeAsync(KEEPER_POLL_MS * 2);
    expect(server.state.startFailure.get()).toBe(failure);
    expect(server.warn).toHaveBeenCalledWith('lan display: start failed', expect.anything());
    expect(server.named('lan_display_status')).toEqual([]);
  });

  it('takes the clients event while running, and ignores a list with a malformed entry', async () => {
    const server = fakeLanServer();
    const { run, listeners } = keeperOver(server);
    run();
    await vi.advanceTimersByTimeAsync(0);
    const clients = [{ id: 'tab-1', sinceMs: 5 }, { id: 'tab-2', sinceMs: 6 }];
    listeners.get(LAN_CLIENTS_EVENT)!({ clients });
    expect(server.state.status.get().clients).toEqual(clients);
    listeners.get(LAN_CLIENTS_EVENT)!({ clients: [{ id: 'tab-3' }] });
    listeners.get(LAN_CLIENTS_EVENT)!({ clients: 'none' });
    expect(server.state.status.get().clients).toEqual(clients);
  });

  it.each([['browser'], ['mobile']] as const)('does nothing in the %s setting', async (setting) => {
    const server = fakeLanServer();
    keeperOver(server, setting).run({ tablets: false });
    keeperOver(server, setting).run();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.calls).toEqual([]);
  });
});

describe('LAN commands', () => {
  it('refuse to start or pair in training without calling the server', async () => {
    const server = fakeLanServer({ training: true });
    expect(await server.commands.start()).toBeNull();
    expect(await server.commands.openPairing()).toEqual({ refusal: 'failed' });
    expect(server.calls).toEqual([]);
  });

  it.each([
    ['a code', () => ({ code: '004211', expiresAtMs: 9 }), { code: '004211', expiresAtMs: 9 }],
    ['a lockout', () => Promise.reject(new Error('LAN_PAIRING_COOLDOWN')), { refusal: 'cooldown' }],
    ['a stopped server', () => Promise.reject(new Error('LAN_NOT_RUNNING')), { refusal: 'failed' }],
    ['an answer without a text code', () => ({ code: 4211, expiresAtMs: 9 }), { refusal: 'failed' }],
  ])('open pairing answers %s', async (_name, answer, expected) => {
    const server = fakeLanServer();
    server.answers.set('lan_display_open_pairing', answer);
    expect(await server.commands.openPairing()).toEqual(expected);
  });

  it('stop clears the start failure and the address flag first; a failed broadcast is only logged', async () => {
    const server = fakeLanServer();
    server.state.startFailure.set('bind');
    server.state.addressChanged.set(true);
    server.answers.set('lan_display_broadcast', () => Promise.reject(new Error('LAN_FRAME_TOO_LARGE')));
    await server.commands.stop();
    await server.commands.broadcast('{}');
    expect([server.state.startFailure.get(), server.state.addressChanged.get()]).toEqual(['none', false]);
    expect(server.warn).toHaveBeenCalledWith('lan display: broadcast failed', expect.any(Error));
  });
});
