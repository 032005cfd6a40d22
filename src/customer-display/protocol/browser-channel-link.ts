import type { DisplayHandler, DisplayLink, DisplaySide } from './display-link';
import { isDisplayEnvelope, type DisplayEnvelope } from './messages';

export const DISPLAY_CHANNEL_NAME = 'tarvo-customer-display';

/**
 * Each side hears only what the other sends: every till in the browser shares the channel, so
 * the till must not take its own snapshots for display messages, nor a display the reverse.
 */
const HEARS: Record<DisplaySide, (message: DisplayEnvelope) => boolean> = {
  till: (message) => message.type !== 'snapshot',
  display: (message) => message.type === 'snapshot',
};

export interface ChannelLike {
  postMessage(message: unknown): void;
  close(): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

function openChannel(): ChannelLike | null {
  try {
    return typeof BroadcastChannel === 'function' ? new BroadcastChannel(DISPLAY_CHANNEL_NAME) : null;
  } catch {
    return null;
  }
}

/**
 * The link between a till in a plain browser and the display pop-up it opened. Without a
 * broadcast channel the link does nothing: posts are dropped and nobody is called.
 */
export function createBrowserChannelLink(side: DisplaySide, open: () => ChannelLike | null = openChannel): DisplayLink {
  const channel = open();
  const handlers = new Set<DisplayHandler>();
  const hears = HEARS[side];
  if (channel) {
    channel.onmessage = (event) => {
      const message: unknown = event.data;
      if (!isDisplayEnvelope(message) || !hears(message)) return;
      for (const handler of [...handlers]) handler(message, 'local');
    };
  }
  return {
    post(message) {
      try {
        channel?.postMessage(message);
      } catch {
        // A closed channel or an uncloneable value: the message is lost, posting never fails.
      }
    },
    subscribe(handler) {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    close() {
      handlers.clear();
      try {
        channel?.close();
      } catch {
        // Already closed.
      }
    },
  };
}
