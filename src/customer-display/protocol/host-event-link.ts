import { platform, type Platform } from '../../platform';
import type { DisplayHandler, DisplayLink, DisplaySide } from './display-link';
import { isDisplayEnvelope } from './messages';

export const TILL_TO_DISPLAY_EVENT = 'customer-display:till-to-display';
export const DISPLAY_TO_TILL_EVENT = 'customer-display:display-to-till';
export const DISPLAY_WINDOW_LABEL = 'customer-display';
export const TILL_WINDOW_LABEL = 'main';

/** Which window each side posts to, with which event, and which event it listens to. */
const ROUTES = {
  till: { target: DISPLAY_WINDOW_LABEL, outgoing: TILL_TO_DISPLAY_EVENT, incoming: DISPLAY_TO_TILL_EVENT },
  display: { target: TILL_WINDOW_LABEL, outgoing: DISPLAY_TO_TILL_EVENT, incoming: TILL_TO_DISPLAY_EVENT },
} as const;

export type HostEvents = Pick<Platform, 'emitTo' | 'listen'>;

/**
 * Listens to a host event until the returned function is called. The registration completes
 * later: one stopped before then is undone as soon as it exists, and nothing is handed on after
 * the stop.
 */
export interface EventSource {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

export function listenUntilStopped(host: EventSource, event: string, handler: (payload: unknown) => void): () => void {
  let stopListening: (() => void) | undefined;
  let stopped = false;
  host
    .listen(event, (payload) => {
      if (!stopped) handler(payload);
    })
    .then((unlisten) => {
      if (stopped) unlisten();
      else stopListening = unlisten;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    stopListening?.();
  };
}

/** The link between the till window and the display window over the host's window events. */
export function createHostEventLink(side: DisplaySide, host: HostEvents = platform): DisplayLink {
  const route = ROUTES[side];
  const stops = new Set<() => void>();

  const subscribe = (handler: DisplayHandler): (() => void) => {
    const stopListening = listenUntilStopped(host, route.incoming, (payload) => {
      if (isDisplayEnvelope(payload)) handler(payload, 'local');
    });
    const stop = () => {
      stops.delete(stop);
      stopListening();
    };
    stops.add(stop);
    return stop;
  };

  return {
    post(message) {
      try {
        host.emitTo(route.target, route.outgoing, message).catch(() => undefined);
      } catch {
        // No window to reach: the message is lost, as a closed display window would lose it.
      }
    },
    subscribe,
    close() {
      for (const stop of [...stops]) stop();
    },
  };
}
