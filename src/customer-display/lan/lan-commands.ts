/**
 * The till's calls to its LAN display server. None throws into the screens: each failure is
 * logged as "lan display: {what} failed" and turned into the shared state or a refusal.
 */
import { platform } from '../../platform';
import { storedTraining } from '../../services/stored-identity.ts';
import { lanDisplaySettings, type LanSettingsStore } from './lan-settings.ts';
import { lanState, lanStatusOf, type LanDisplayStatus, type LanState } from './lan-state.ts';

export type PairingAnswer = { code: string; expiresAtMs: number } | { refusal: 'cooldown' | 'failed' };

export interface LanCommandOptions {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  inTraining(): boolean;
  settings: LanSettingsStore;
  state: LanState;
  warn(message: string, error?: unknown): void;
}

const textOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createLanCommands({ invoke, inTraining, settings, state, warn }: LanCommandOptions) {
  const failed = (what: string, error?: unknown) => warn(`lan display: ${what} failed`, error);

  return {
    /** Starts the server (or hands the running one the current key) with the stored settings; the status it answers, or null. */
    async start(): Promise<LanDisplayStatus | null> {
      if (inTraining()) return null;
      const { secret, port } = settings.get();
      let answer: unknown;
      try {
        answer = await invoke('lan_display_start', { secret, port });
      } catch (error) {
        state.startFailure.set(textOf(error).includes('LAN_BIND_FAILED') ? 'bind' : 'other');
        failed('start', error);
        return null;
      }
      const status = lanStatusOf(answer);
      if (!status) {
        state.startFailure.set('other');
        failed('start', answer);
        return null;
      }
      state.startFailure.set('none');
      if (status.running && status.port !== null && status.port !== port) {
        settings.adoptPort(status.port);
        state.addressChanged.set(true);
      }
      state.status.set(status);
      return status;
    },
    async stop(): Promise<void> {
      state.startFailure.set('none');
      state.addressChanged.set(false);
      try {
        await invoke('lan_display_stop');
      } catch (error) {
        failed('stop', error);
      }
    },
    async broadcast(frame: string): Promise<void> {
      try {
        await invoke('lan_display_broadcast', { frame });
      } catch (error) {
        failed('broadcast', error);
      }
    },
    async openPairing(): Promise<PairingAnswer> {
      if (inTraining()) return { refusal: 'failed' };
      try {
        const answer = (await invoke('lan_display_open_pairing')) as { code?: unknown; expiresAtMs?: unknown } | null;
        if (typeof answer?.code === 'string' && typeof answer.expiresAtMs === 'number') return { code: answer.code, expiresAtMs: answer.expiresAtMs };
        failed('open pairing', answer);
        return { refusal: 'failed' };
      } catch (error) {
        failed('open pairing', error);
        return { refusal: textOf(error).includes('LAN_PAIRING_COOLDOWN') ? 'cooldown' : 'failed' };
      }
    },
    async closePairing(): Promise<void> {
      try {
        await invoke('lan_display_close_pairing');
      } catch (error) {
        failed('close pairing', error);
      }
    },
    /** Reads the server's status and stores it when valid; null on an error or an invalid answer. */
    async status(): Promise<LanDisplayStatus | null> {
      try {
        const status = lanStatusOf(await invoke('lan_display_status'));
        if (status) state.status.set(status);
        return status;
      } catch (error) {
        failed('status', error);
        return null;
      }
    },
  };
}

export type LanCommands = ReturnType<typeof createLanCommands>;

export const lanCommands: LanCommands = createLanCommands({
  invoke: (command, args) => platform.invoke(command, args),
  inTraining: () => storedTraining() !== null,
  settings: lanDisplaySettings,
  state: lanState,
  warn: (message, error) => console.warn(message, error),
});
