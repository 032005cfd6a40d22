import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeKinds, invalidationTable, kindsCover, type ChangeKind } from './invalidation.ts';
import { keyMatches, queryKey, stockJournalFilter, type KeyName } from './query-keys.ts';
import { createKindQueue, createRealtimeClient, readLine, type StreamSource } from './realtime.service.ts';

const T = 'token-1';

describe('query keys', () => {
  it.each<[KeyName, unknown[], unknown[]]>([
    ['me', [], ['me', T]],
    ['currentSession', [], ['session', 'current', T]],
    ['trainingOptions', [], ['training', 'options', T]],
    ['quotes', [{ page: 1 }], ['quotes', T, { page: 1 }]],
    ['quotesRoot', [], ['quotes', T]],
    ['maintenancePlanPreview', ['p1'], ['maintenance', 'plan-preview', T, 'p1']],
    ['signupStatus', [], ['signup-status']],
  ])('%s is laid out as family, sub-word, token, parameters', (name, parameters, expected) => {
    expect(queryKey(name, T, ...parameters)).toEqual(expected);
  });

  it('matches by prefix, objects field by field', () => {
    expect(keyMatches(['quotes', T], ['quotes', T, { page: 1, sort: 'date' }])).toBe(true);
    expect(keyMatches(['quotes', T, { sort: 'date', page: 1 }], ['quotes', T, { page: 1, sort: 'date' }])).toBe(true);
    expect(keyMatches(['quotes', T, { page: 2 }], ['quotes', T, { page: 1 }])).toBe(false);
    expect(keyMatches(['quotes', 'other'], ['quotes', T])).toBe(false);
  });

  it('writes equal stock-journal filters as one key', () => {
    const a = stockJournalFilter({ reasons: ['sale', 'loss'], search: '  bike ', from: '2026-01-01T00:00:00Z' });
    const b = stockJournalFilter({ reasons: ['loss', 'sale'], search: 'bike', from: new Date('2026-01-01T00:00:00Z'), offset: 0 });
    expect(a).toEqual(b);
    expect(a).toMatchObject({ reasons: 'loss,sale', sources: null, offset: 0, sort: 'date', pendingDocument: false });
  });
});

describe('invalidation table', () => {
  const cached = {
    products: queryKey('products', T, { page: 1 }),
    productSearch: queryKey('productSearch', T, 'bike'),
    equipment: queryKey('customerEquipmentAll', T),
    customerHoldings: queryKey('customerHoldings', T, 'c1'),
    currentSession: queryKey('currentSession', T),
    openingReference: queryKey('openingReference', T),
    journalEntries: queryKey('journalEntries', T, {}),
    maintenancePlans: queryKey('maintenancePlans', T),
    planPreview: queryKey('maintenancePlanPreview', T, 'p'),
    schedulePreview: queryKey('maintenanceSchedulePreview', T, 'p'),
    fleetUnits: queryKey('fleetUnits', T),
    workshopSettings: queryKey('workshopSettings', T),
    onboarding: queryKey('onboardingState', T),
    hub: queryKey('hubState', T),
    me: queryKey('me', T),
    otherTokenProducts: queryKey('products', 'token-2'),
    notifications: queryKey('notifications', T),
  } as const;
  type Cached = keyof typeof cached;
  const rows: [ChangeKind, Cached[]][] = [
    ['stock.changed', ['products', 'productSearch', 'equipment', 'journalEntries', 'onboarding', 'hub']],
    ['catalogue.changed', ['products', 'productSearch', 'equipment', 'onboarding', 'hub']],
    ['session.changed', ['currentSession', 'journalEntries', 'onboarding']],
    ['work_order.changed', ['maintenancePlans', 'fleetUnits']],
    ['maintenance.changed', ['maintenancePlans']],
    ['establishment.changed', ['onboarding', 'me']],
    ['stored_value.changed', ['equipment', 'customerHoldings']],
    ['caution.changed', ['currentSession', 'journalEntries']],
    ['register.taken_over', []],
    ['notification.created', ['notifications']],
  ];
  it.each(rows)('%s refreshes exactly its keys', (kind, expected) => {
    const hit = (Object.keys(cached) as Cached[]).filter((name) => kindsCover([kind], T, cached[name]));
    expect(hit.sort()).toEqual([...expected].sort());
  });

  it('has a row for every kind', () => {
    expect(Object.keys(invalidationTable).sort()).toEqual([...changeKinds].sort());
  });
});

describe('stream lines', () => {
  it.each([
    ['{"v":1,"kind":"stock.changed","establishmentId":"e1","terminalId":"t1"}', { type: 'change', kind: 'stock.changed', terminalId: 't1' }],
    ['{"v":1,"kind":"stock.changed","establishmentId":"e1"}', { type: 'change', kind: 'stock.changed' }],
    ['{"v":2,"kind":"stock.changed","establishmentId":"e1"}', null],
    ['{"v":1,"kind":"stock.gone","establishmentId":"e1"}', null],
    ['{"v":1,"kind":"stock.changed","establishmentId":""}', null],
    ['{"v":1,"scope":"platform","kind":"app_update.available"}', { type: 'platform-update' }],
    ['{"v":1,"scope":"platform","kind":"other"}', null],
    ['not json', null],
    ['null', null],
  ])('%s', (line, expected) => expect(readLine(line)).toEqual(expected));
});

describe('debounce and reconnection', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('turns twenty events within 100 ms into one flush', () => {
    const flush = vi.fn();
    const queue = createKindQueue(flush);
    for (let i = 0; i < 20; i++) {
      queue.add('stock.changed');
      vi.advanceTimersByTime(5);
    }
    vi.advanceTimersByTime(250);
    expect(flush).toHaveBeenCalledTimes(1);
    expect([...flush.mock.calls[0]![0]]).toEqual(['stock.changed']);
  });

  function harness(options: { ticketFails?: boolean } = {}) {
    const sources: (StreamSource & { closed: boolean })[] = [];
    const opened: number[] = [];
    let required = false;
    const deps = {
      buyTicket: vi.fn(async () => {
        if (options.ticketFails) throw new Error('refused');
        return 'tk/1';
      }),
      openStream: (url: string) => {
        opened.push(Date.now());
        const source = { onopen: null, onmessage: null, onerror: null, closed: false, url, close() { this.closed = true; } };
        sources.push(source);
        return source;
      },
      streamUrl: (ticket: string) => `/s?ticket=${encodeURIComponent(ticket)}`,
      updateRequired: () => required,
      invalidate: vi.fn(),
      onEvent: vi.fn(),
      onUpdateCheck: vi.fn(),
      onLive: vi.fn(),
      reportSuccess: vi.fn(),
      streamCheck: vi.fn(),
    };
    const client = createRealtimeClient(deps);
    return { client, deps, sources, opened, requireUpdate: () => (required = true) };
  }

  const fail = (source: StreamSource) => source.onerror!(new Event('error'));

  it('waits 2, 4, 8 s between failed attempts and 2 s again after an open', async () => {
    const { client, sources, opened, deps } = harness();
    const start = Date.now();
    client.start();
    await vi.advanceTimersByTimeAsync(0);
    for (const wait of [2000, 4000, 8000]) {
      fail(sources.at(-1)!);
      await vi.advanceTimersByTimeAsync(wait - 1);
      const before = sources.length;
      await vi.advanceTimersByTimeAsync(1);
      expect(sources.length).toBe(before + 1);
    }
    expect(opened.map((at) => at - start)).toEqual([0, 2000, 6000, 14000]);
    expect(deps.onLive).not.toHaveBeenCalledWith(true);
    sources.at(-1)!.onopen!(new Event('open'));
    expect(deps.reportSuccess).toHaveBeenCalled();
    expect(deps.onLive).toHaveBeenLastCalledWith(true);
    await vi.advanceTimersByTimeAsync(250);
    expect(deps.invalidate).toHaveBeenCalledWith(new Set(changeKinds));
    fail(sources.at(-1)!);
    expect(deps.onLive).toHaveBeenLastCalledWith(false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(sources).toHaveLength(5);
    expect(deps.streamCheck).toHaveBeenCalledTimes(4);
    client.stop();
  });

  it('caps the wait at 60 s when tickets keep failing', async () => {
    const { client, deps } = harness({ ticketFails: true });
    client.start();
    await vi.advanceTimersByTimeAsync(2000 + 4000 + 8000 + 16000 + 32000);
    expect(deps.buyTicket).toHaveBeenCalledTimes(6);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(deps.buyTicket).toHaveBeenCalledTimes(6);
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.buyTicket).toHaveBeenCalledTimes(7);
    client.stop();
  });

  it('does not reopen a dropped stream once an update is required', async () => {
    const { client, sources, requireUpdate, deps } = harness();
    client.start();
    await vi.advanceTimersByTimeAsync(0);
    requireUpdate();
    fail(sources[0]!);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sources).toHaveLength(1);
    expect(deps.buyTicket).toHaveBeenCalledTimes(1);
    expect(client.state()).toBe('stopped');
  });

  it('passes change events on, fires the update check, and stops cleanly', async () => {
    const { client, sources, deps } = harness();
    client.start();
    await vi.advanceTimersByTimeAsync(0);
    const message = (data: string) => sources[0]!.onmessage!(new MessageEvent('message', { data }));
    message('{"v":1,"scope":"platform","kind":"app_update.available"}');
    message('{"v":1,"kind":"quote.changed","establishmentId":"e1","terminalId":"t9"}');
    expect(deps.onUpdateCheck).toHaveBeenCalledTimes(1);
    expect(deps.onEvent).toHaveBeenCalledWith('quote.changed', 't9');
    client.stop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(deps.invalidate).not.toHaveBeenCalled();
    expect(sources[0]!.closed).toBe(true);
  });
});
