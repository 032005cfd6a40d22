import type { CashMovementRecord } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { drawerSign, keyForSend, orderedForGroups, readDraft, type MovementDraft } from './movement-draft.ts';

const draft = (over: Partial<MovementDraft>): MovementDraft => ({ direction: 'out', category: 'supplies', amountText: '12,50', label: '', ...over });

describe('reading the form before sending', () => {
  test.each<[string, Partial<MovementDraft>, string]>([
    ['a decimal amount is sent × 100', {}, 'ready:1250'],
    ['a grouped amount with its symbol', { amountText: '1 234,5 €' }, 'ready:123450'],
    ['no amount', { amountText: '' }, 'blocked:amount'],
    ['a zero amount', { amountText: '0,00' }, 'blocked:amount'],
    ['a refused amount', { amountText: '12,345' }, 'blocked:amount'],
    ['no category', { category: null }, 'blocked:category'],
    ['"other" without label, blanks counting as none', { category: 'other', label: '  ' }, 'blocked:label'],
    ['"other" with a label', { category: 'other', label: ' Clé ' }, 'ready:1250'],
  ])('%s', (_, over, expected) => {
    const reading = readDraft(draft(over), 'EUR');
    expect(reading.kind === 'ready' ? `ready:${reading.body.amount_cents}` : `blocked:${reading.missing}`).toBe(expected);
  });

  test('the label is trimmed and an empty one is sent as none', () => {
    const reading = readDraft(draft({ label: '  Timbres ' }), 'EUR');
    expect(reading.kind === 'ready' && reading.body.label).toBe('Timbres');
    const bare = readDraft(draft({}), 'EUR');
    expect(bare.kind === 'ready' && bare.body.label).toBeNull();
  });
});

test('a resend of the same request keeps its key; a changed request takes a new one', () => {
  let next = 0;
  const newKey = () => `k${++next}`;
  const first = keyForSend(null, { amount_cents: 100 }, newKey);
  expect(keyForSend(first, { amount_cents: 100 }, newKey)).toBe(first);
  expect(keyForSend(first, { amount_cents: 200 }, newKey).key).toBe('k2');
});

test('the open drawer’s movements come first, and a cancellation moves the drawer back', () => {
  const row = (id: string, session: string, over: Partial<CashMovementRecord> = {}) => ({ id, cash_session_id: session, direction: 'out', reverses_movement_id: null, ...over }) as CashMovementRecord;
  const rows = [row('a', 'old'), row('b', 'now'), row('c', 'old'), row('d', 'now')];
  expect(orderedForGroups(rows, 'now').map((movement) => movement.id)).toEqual(['b', 'd', 'a', 'c']);
  expect(orderedForGroups(rows, null).map((movement) => movement.id)).toEqual(['a', 'b', 'c', 'd']);
  expect([row('a', 's'), row('b', 's', { direction: 'in' }), row('c', 's', { direction: 'bank_deposit' }), row('d', 's', { reverses_movement_id: 'a' })].map(drawerSign)).toEqual([-1, 1, -1, 1]);
});
