import { describe, expect, it } from 'vitest';
import type { HostBridge, HostEvent } from '../../platform/bridge';
import { createPlatform } from '../../platform';
import type { DisplaySource } from './display-link';
import { createHostEventLink } from './host-event-link';
import type { DisplayEnvelope, DisplayMessage } from './messages';

/** The host's bridge as a page sees it, with listen registrations that complete when the test says. */
function hostBridge(options: { emitFails?: boolean } = {}) {
  const listeners = new Map<number, { event: string; handler: (e: HostEvent<unknown>) => void }>();
  const pendingListens: (() => void)[] = [];
  const emitted: [string, string, unknown][] = [];
  let next = 1;
  const bridge: HostBridge = {
    inHost: true,
    platform: 'linux',
    windowLabel: 'main',
    invoke: async () => null,
    listen: (event, handler) =>
      new Promise((resolve) => {
        pendingListens.push(() => {
          const id = next++;
          listeners.set(id, { event, handler: handler as (e: HostEvent<unknown>) => void });
          resolve(id);
        });
      }),
    unlisten: async (_event, id) => {
      listeners.delete(id);
    },
    emit: async () => undefined,
    emitTo: async (label, event, payload) => {
      if (options.emitFails) throw new Error('WINDOW_NOT_FOUND');
      emitted.push([label, event, payload]);
    },
  };
  const settle = async () => {
    for (const complete of pendingListens.splice(0)) complete();
    await new Promise((resolve) => setTimeout(resolve));
  };
  const deliver = (event: string, payload: unknown) => {
    for (const [id, listener] of [...listeners]) if (listener.event === event) listener.handler({ event, id, payload });
  };
  return { platform: createPlatform(bridge), emitted, listeners, settle, deliver };
}

const hello: DisplayMessage = { v: 1, type: 'hello' };

describe('host event link', () => {
  it.for([
    ['till', 'customer-display', 'customer-display:till-to-display', 'customer-display:display-to-till'],
    ['display', 'main', 'customer-display:display-to-till', 'customer-display:till-to-display'],
  ] as const)('the %s side posts to window %s and hears the other side only', async ([side, target, outgoing, incoming]) => {
    const host = hostBridge();
    const link = createHostEventLink(side, host.platform);
    const heard: [DisplayEnvelope, DisplaySource][] = [];
    link.subscribe((message, source) => heard.push([message, source]));
    await host.settle();

    link.post(hello);
    expect(host.emitted).toEqual([[target, outgoing, hello]]);

    host.deliver(outgoing, { v: 1, type: 'presence' });
    host.deliver(incoming, { v: 1, type: 'presence' });
    for (const dropped of [null, 'hello', [], {}, { type: 3 }]) host.deliver(incoming, dropped);
    expect(heard).toEqual([[{ v: 1, type: 'presence' }, 'local']]);
  });

  it('undoes a registration as soon as it completes when the subscriber left before', async () => {
    const host = hostBridge();
    const link = createHostEventLink('till', host.platform);
    const heard: DisplayEnvelope[] = [];
    const stop = link.subscribe((message) => heard.push(message));
    stop();
    await host.settle();
    host.deliver('customer-display:display-to-till', hello);
    expect(heard).toEqual([]);
    expect(host.listeners.size).toBe(0);
  });

  it('closing undoes every registration, completed or not', async () => {
    const host = hostBridge();
    const link = createHostEventLink('till', host.platform);
    const heard: DisplayEnvelope[] = [];
    link.subscribe((message) => heard.push(message));
    await host.settle();
    link.subscribe((message) => heard.push(message));
    link.close();
    await host.settle();
    host.deliver('customer-display:display-to-till', hello);
    expect(heard).toEqual([]);
    expect(host.listeners.size).toBe(0);
  });

  it('posting never fails, whether the host refuses the event or there is no host', async () => {
    const refusing = createHostEventLink('till', hostBridge({ emitFails: true }).platform);
    const hostless = createHostEventLink('display', createPlatform(undefined));
    expect(() => refusing.post(hello)).not.toThrow();
    expect(() => hostless.post(hello)).not.toThrow();
    // Nor does listening without a host: the subscription simply hears nothing.
    const stop = hostless.subscribe(() => undefined);
    await new Promise((resolve) => setTimeout(resolve));
    expect(() => stop()).not.toThrow();
  });
});
