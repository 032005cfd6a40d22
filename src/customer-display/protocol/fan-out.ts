import type { DisplayLink } from './display-link';

/** One link over several: posts go to each, every link's messages reach the subscriber. */
export function createFanOut(links: readonly DisplayLink[]): DisplayLink {
  return {
    post(message) {
      for (const link of links) link.post(message);
    },
    subscribe(handler) {
      const stops = links.map((link) => link.subscribe(handler));
      return () => {
        for (const stop of stops) stop();
      };
    },
    close() {
      for (const link of links) link.close();
    },
  };
}
