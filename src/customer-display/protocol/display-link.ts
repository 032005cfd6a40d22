import type { DisplayEnvelope, DisplayMessage } from './messages';

/** Where a display message came from: the local display window, or a LAN device by its client id. */
export type DisplaySource = 'local' | `lan:${string}`;

export type DisplayHandler = (message: DisplayEnvelope, source: DisplaySource) => void;

/**
 * One transport between the till and its displays. Posting never throws: a failing transport
 * loses the message, and the next snapshot or the display's `hello` mends the screen.
 */
export interface DisplayLink {
  post(message: DisplayMessage): void;
  /** Hands on each received envelope; the returned function stops it. */
  subscribe(handler: DisplayHandler): () => void;
  /** Undoes every subscription the link holds. */
  close(): void;
}

/** Which end of the link this window is. */
export type DisplaySide = 'till' | 'display';
