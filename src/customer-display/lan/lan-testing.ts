/** A stand-in for the native LAN display commands, for the tests of the till's side. */
import { vi } from 'vitest';
import { createLanCommands } from './lan-commands.ts';
import { createLanSettingsStore } from './lan-settings.ts';
import { createLanState } from './lan-state.ts';

export const running = (over: Record<string, unknown> = {}) => ({ running: true, port: 47815, ip: '192.168.1.20', ipIsPrivate: true, clients: [], pairing: null, ...over });

export function fakeLanServer(options: { training?: boolean; stored?: { secret: string; port: number } } = {}) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const answers = new Map<string, (args?: Record<string, unknown>) => unknown>([
    ['lan_display_start', (args) => running({ port: args?.port })],
    ['lan_display_status', () => running()],
    ['lan_display_stop', () => null],
    ['lan_display_close_pairing', () => null],
    ['lan_display_broadcast', () => null],
    ['lan_display_open_pairing', () => ({ code: '123456', expiresAtMs: 1_300_000 })],
  ]);
  let keys = 0;
  const settings = createLanSettingsStore({
    read: () => JSON.stringify(options.stored ?? { secret: 'first'.padEnd(43, 'k'), port: 47815 }),
    write: () => {},
    newSecret: () => `new${++keys}`.padEnd(43, 'k'),
  });
  const state = createLanState();
  const warn = vi.fn();
  const commands = createLanCommands({
    invoke: async (command, args) => {
      calls.push([command, args]);
      return answers.get(command)!(args);
    },
    inTraining: () => options.training ?? false,
    settings,
    state,
    warn,
  });
  const named = (command: string) => calls.filter(([name]) => name === command);
  return { calls, named, answers, settings, state, commands, warn };
}
