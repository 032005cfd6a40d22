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

/** The link between the till window and the display window over the host's window events. */
export function createHostEventLink(side: DisplaySide, host: HostEvents = platform): DisplayLink {
  const route = ROUTES[side];
  const stops = new Set<() => void>();

  const subscribe = (handler: DisplayHandler): (() => void) => {
    let stopListening: (() => void) | undefined;
    let stopped = false;
    const stop = () => {
      stopped = true;
      stops.delete(stop);
      stopListening?.();
    };
    stops.add(stop);
    // The registration completes later: one undone before then is undone as soon as it exists.
    host
      .listen<unknown>(route.incoming, (payload) => {
        if (!stopped && isDisplayEnvelope(payload)) handler(payload, 'local');
      })
      .then((unlisten) => {
        if (stopped) unlisten();
        else stopListening = unlisten;
      })
      .catch(() => stops.delete(stop));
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
