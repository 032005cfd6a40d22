/**
 * The till's side of the LAN displays as a display link: snapshots broadcast through the native
 * server, and what the displays send heard from its events, only while the tablets option is on,
 * outside training, and (for posts) while the server says it runs.
 */
import type { DisplayLink } from '../protocol/display-link.ts';
import { listenUntilStopped } from '../protocol/host-event-link.ts';
import { isDisplayEnvelope, type DisplayEnvelope } from '../protocol/messages.ts';

export const LAN_TO_TILL_EVENT = 'customer-display:lan-to-till';

const CLIENT_ID = /^[A-Za-z0-9_-]{1,64}$/;

/** A device's message as the till hears it, with its client id; null for anything else. */
export function lanMessageOf(payload: unknown): { client: string; message: DisplayEnvelope } | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { client, body } = payload as { client?: unknown; body?: unknown };
  if (typeof client !== 'string' || !CLIENT_ID.test(client) || typeof body !== 'string') return null;
  let message: unknown;
  try {
    message = JSON.parse(body);
  } catch {
    return null;
  }
  return isDisplayEnvelope(message) ? { client, message } : null;
}

export interface LanLinkOptions {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  broadcast(frame: string): Promise<void>;
  tabletsOn(): boolean;
  inTraining(): boolean;
  serverRunning(): boolean;
}

export function createLanDisplayLink({ listen, broadcast, tabletsOn, inTraining, serverRunning }: LanLinkOptions): DisplayLink {
  const heard = () => tabletsOn() && !inTraining();
  const stops = new Set<() => void>();
  return {
    post(message) {
      if (heard() && serverRunning()) void broadcast(JSON.stringify(message));
    },
    subscribe(handler) {
      const stopListening = listenUntilStopped({ listen }, LAN_TO_TILL_EVENT, (payload) => {
        if (!heard()) return;
        const received = lanMessageOf(payload);
        if (received) handler(received.message, `lan:${received.client}`);
      });
      const stop = () => {
        stops.delete(stop);
        stopListening();
      };
      stops.add(stop);
      return stop;
    },
    close() {
      for (const stop of [...stops]) stop();
    },
  };
}
