import type { DisplayHandler, DisplayLink, DisplayMessage, DisplaySource, SnapshotMessage } from '../protocol';

/** A link for tests: keeps what the till posts, and lets a test speak as a display. */
export function fakeDisplayLink() {
  const posted: SnapshotMessage[] = [];
  let handler: DisplayHandler | null = null;
  const link: DisplayLink = {
    post: (message: DisplayMessage) => void posted.push(message as SnapshotMessage),
    subscribe(next) {
      handler = next;
      return () => (handler = null);
    },
    close: () => {},
  };
  return {
    link,
    posted,
    /** A display message, `v` 1 unless the test gives another. */
    send: (message: object, source: DisplaySource = 'local') => handler?.({ v: 1, ...message } as never, source),
    shown: () => posted.at(-1)?.snapshot.screen,
  };
}
