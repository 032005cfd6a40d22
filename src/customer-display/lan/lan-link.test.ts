import { describe, expect, it, vi } from 'vitest';
import type { DisplaySource } from '../protocol/display-link.ts';
import type { DisplayEnvelope } from '../protocol/messages.ts';
import { createLanDisplayLink, LAN_TO_TILL_EVENT } from './lan-link.ts';

function linkWith(options: { tablets?: boolean; training?: boolean; running?: boolean } = {}) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const broadcast = vi.fn(async (_frame: string) => {});
  const link = createLanDisplayLink({
    listen: async (event, handler) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    broadcast,
    tabletsOn: () => options.tablets ?? true,
    inTraining: () => options.training ?? false,
    serverRunning: () => options.running ?? true,
  });
  const heard: [DisplayEnvelope, DisplaySource][] = [];
  link.subscribe((message, source) => heard.push([message, source]));
  const deliver = async (payload: unknown) => {
    await Promise.resolve();
    handlers.get(LAN_TO_TILL_EVENT)?.(payload);
  };
  return { link, broadcast, heard, deliver, handlers };
}

const hello = JSON.stringify({ v: 1, type: 'hello' });

describe('LAN link, receiving', () => {
  it.each([
    ['a client id with a dot', { client: 'a.b', body: hello }, false],
    ['an empty client id', { client: '', body: hello }, false],
    ['a client id of 65 characters', { client: 'x'.repeat(65), body: hello }, false],
    ['a client id of 64 characters', { client: 'x'.repeat(64), body: hello }, true],
    ['a body "[]"', { client: 'tab', body: '[]' }, false],
    ['a body "{}"', { client: 'tab', body: '{}' }, false],
    ['a numeric type', { client: 'tab', body: '{"type":1}' }, false],
    ['a body that is not JSON', { client: 'tab', body: 'not json' }, false],
    ['a body that is an object, not a text', { client: 'tab', body: { v: 1, type: 'hello' } }, false],
    ['a payload that is no object', 'tab:hello', false],
  ])('%s: heard %s', async (_name, payload, kept) => {
    const { heard, deliver } = linkWith();
    await deliver(payload);
    const client = (payload as { client?: string }).client;
    expect(heard).toEqual(kept ? [[{ v: 1, type: 'hello' }, `lan:${client}`]] : []);
  });

  it.each([
    ['the tablets option off', { tablets: false }],
    ['a training session', { training: true }],
  ])('with %s nothing is sent or heard, even while the server runs', async (_name, options) => {
    const { link, heard, deliver, broadcast } = linkWith({ ...options, running: true });
    link.post({ v: 1, type: 'hello' } as never);
    await deliver({ client: 'tab', body: hello });
    expect(heard).toEqual([]);
    expect(broadcast).not.toHaveBeenCalled();
  });
});

describe('LAN link, posting', () => {
  it('broadcasts each message as one JSON text while the server runs, and nothing while it does not', () => {
    const on = linkWith();
    const snapshot = { v: 1, type: 'snapshot', seq: 5, snapshot: { screen: { type: 'idle' } } } as never;
    on.link.post(snapshot);
    expect(on.broadcast.mock.calls).toEqual([[JSON.stringify(snapshot)]]);
    const stopped = linkWith({ running: false });
    stopped.link.post(snapshot);
    expect(stopped.broadcast).not.toHaveBeenCalled();
  });

  it('close undoes the listening, also one still being registered', async () => {
    const { link, handlers } = linkWith();
    link.close();
    await Promise.resolve();
    await Promise.resolve();
    expect(handlers.size).toBe(0);
  });
});
