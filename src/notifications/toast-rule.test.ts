import { describe, expect, test } from 'vitest';
import type { NotificationItem } from './notifications.api.ts';
import { createToastRule } from './toast-rule.ts';

const item = (id: string, extra: Partial<NotificationItem> = {}): NotificationItem => ({
  id, kind: 'stock_low_digest', severity: 'info', params: {}, created_at: '2026-12-20T09:00:00.000Z', read_at: null, ...extra,
});
const five = ['1', '2', '3', '4', '5'].map((id) => item(id));

type Step = { at: number } & ({ event: true } | { list: NotificationItem[] });
/** Runs the steps on a fake clock; answers the ids toasted at each list. */
function run(steps: Step[], muted: (kind: string, id: string | null) => boolean = () => false): string[][] {
  let clock = 0;
  const rule = createToastRule({ now: () => clock, isMuted: muted });
  const toasted: string[][] = [];
  for (const step of steps) {
    clock = step.at;
    if ('event' in step) rule.eventArrived();
    else toasted.push(rule.listArrived(step.list).map((entry) => entry.id));
  }
  return toasted;
}

describe('notification toasts', () => {
  test.for<[string, Step[], string[][]]>([
    ['five unread at start: none', [{ at: 0, list: five }], [[]]],
    ['an event, then a list with one new item: that one', [{ at: 0, list: five }, { at: 1000, event: true }, { at: 1300, list: [item('6'), ...five] }], [[], ['6']]],
    ['a list refetched without an event: none', [{ at: 0, list: five }, { at: 60_000, list: [item('6'), ...five] }], [[], []]],
    ['the list 16 s after the event: none', [{ at: 0, list: five }, { at: 1000, event: true }, { at: 17_000, list: [item('6'), ...five] }], [[], []]],
    ['15 s after the event still counts', [{ at: 0, list: five }, { at: 1000, event: true }, { at: 16_000, list: [item('6'), ...five] }], [[], ['6']]],
    [
      'one event toasts once: a later list with another new item is quiet',
      [{ at: 0, list: five }, { at: 1000, event: true }, { at: 1200, list: [item('6'), ...five] }, { at: 2000, list: [item('7'), item('6'), ...five] }],
      [[], ['6'], []],
    ],
    [
      'an item already shown once never comes back',
      [{ at: 0, list: five }, { at: 1000, event: true }, { at: 1200, list: [item('6'), ...five] }, { at: 3000, event: true }, { at: 3100, list: [item('6'), ...five] }],
      [[], ['6'], []],
    ],
    ['an item that arrived without an event is not toasted by a later one', [{ at: 0, list: five }, { at: 500, list: [item('6'), ...five] }, { at: 1000, event: true }, { at: 1100, list: [item('6'), ...five] }], [[], [], []]],
    ['an empty start, then an event and two new items: both', [{ at: 0, list: [] }, { at: 10, event: true }, { at: 20, list: [item('b'), item('a')] }], [[], ['b', 'a']]],
  ])('%s', ([, steps, expected]) => expect(run(steps)).toEqual(expected));

  test('a failed e-mail of a document followed on screen stays quiet, other ones pop up', () => {
    const failed = (id: string, documentId: string) => item(id, { kind: 'email_delivery_failed', params: { document_kind: 'invoice', document_id: documentId } });
    const toasted = run(
      [{ at: 0, list: [] }, { at: 10, event: true }, { at: 20, list: [failed('m', 'inv-1'), failed('n', 'inv-2')] }],
      (kind, id) => kind === 'invoice' && id === 'inv-1',
    );
    expect(toasted).toEqual([[], ['n']]);
  });
});
