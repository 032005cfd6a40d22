import { expect, it } from 'vitest';
import type { DisplayHandler, DisplayLink, DisplaySource } from './display-link';
import { createFanOut } from './fan-out';
import type { DisplayEnvelope, DisplayMessage } from './messages';

function recordingLink() {
  const posted: DisplayMessage[] = [];
  const handlers = new Set<DisplayHandler>();
  let closed = false;
  const link: DisplayLink = {
    post: (message) => posted.push(message),
    subscribe: (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    close: () => {
      closed = true;
    },
  };
  const send = (message: DisplayEnvelope, source: DisplaySource) => handlers.forEach((handler) => handler(message, source));
  return { link, posted, send, isClosed: () => closed };
}

it('posts to every link, hears every link with its source, and closes them all', () => {
  const local = recordingLink();
  const lan = recordingLink();
  const fanOut = createFanOut([local.link, lan.link]);
  const heard: [string, DisplaySource][] = [];
  const stop = fanOut.subscribe((message, source) => heard.push([message.type, source]));

  const hello: DisplayMessage = { v: 1, type: 'hello' };
  fanOut.post(hello);
  expect([local.posted, lan.posted]).toEqual([[hello], [hello]]);

  local.send({ v: 1, type: 'presence' }, 'local');
  lan.send({ v: 1, type: 'bye' }, 'lan:4f0c');
  stop();
  lan.send({ v: 1, type: 'hello' }, 'lan:4f0c');
  expect(heard).toEqual([
    ['presence', 'local'],
    ['bye', 'lan:4f0c'],
  ]);

  fanOut.close();
  expect([local.isClosed(), lan.isClosed()]).toEqual([true, true]);
});
