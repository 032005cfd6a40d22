/**
 * Keeps the LAN display server in step with the tablets option while the till's screens are up:
 * started with the stored key and port and polled, or stopped (which unpairs every display) when
 * the option is off or a training session runs. A stopped server is stopped once per page load,
 * so one left running by an earlier load stops too; a reload with the option on only hands the
 * running server its current key again, and the displays stay paired.
 */
import type { Setting } from '../../platform';
import { lanClientsOf, DEFAULT_LAN_STATUS, type LanState } from './lan-state.ts';
import type { LanCommands } from './lan-commands.ts';

export const LAN_CLIENTS_EVENT = 'customer-display:lan-clients';
export const KEEPER_POLL_MS = 10_000;

export interface KeeperInputs {
  tablets: boolean;
  training: boolean;
  /** Only their change matters: the commands read the stored settings. */
  secret: string;
  port: number;
}

export interface KeeperOptions {
  setting: Setting;
  commands: LanCommands;
  state: LanState;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

export function createLanServerKeeper({ setting, commands, state, listen }: KeeperOptions) {
  let started = false;
  let stopsSent = 0;

  return {
    /** One run for these inputs; the returned function ends its polling and listening, not the server. */
    run(inputs: KeeperInputs): () => void {
      if (setting !== 'desktop') return () => {};
      if (!inputs.tablets || inputs.training) {
        if (started || stopsSent === 0) {
          started = false;
          stopsSent += 1;
          state.status.set(DEFAULT_LAN_STATUS);
          void commands.stop();
        }
        return () => {};
      }
      started = true;
      let ended = false;
      let timer: ReturnType<typeof setInterval> | null = null;
      const stopsBefore = stopsSent;
      void commands.start().then((status) => {
        // A stop sent meanwhile wins over what the start answered.
        if (stopsSent !== stopsBefore) state.status.set(DEFAULT_LAN_STATUS);
        else if (status && !ended) timer = setInterval(() => void commands.status(), KEEPER_POLL_MS);
      });
      const stopListening = listen(LAN_CLIENTS_EVENT, (payload) => {
        const clients = lanClientsOf((payload as { clients?: unknown } | null)?.clients);
        const status = state.status.get();
        if (clients && status.running) state.status.set({ ...status, clients });
      });
      return () => {
        ended = true;
        if (timer !== null) clearInterval(timer);
        stopListening();
      };
    },
  };
}

export type LanServerKeeperRuns = ReturnType<typeof createLanServerKeeper>;
