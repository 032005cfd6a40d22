import { describe, expect, test } from 'vitest';
import { canCancelMovement, canRegularise, cashMovementInputSchema, type CashMovementRecord } from './movements.ts';

const base: CashMovementRecord = {
  id: 'm1', amount_cents: 1000, direction: 'out', category: 'supplies', label: null, cash_session_id: 's1', session_closed_at: null,
  supplier_payment: null, reverses_movement_id: null, reversed_by_movement_id: null, regularisation: null, operator_user_id: null,
  operator_name: null, terminal_id: 't1', terminal_label: 'Comptoir', created_at: '2026-03-02T10:00:00Z',
};

describe('cancelling a movement', () => {
  test.each<[string, Partial<CashMovementRecord>, string | null, boolean]>([
    ['a plain movement of this till’s open session', {}, 's1', true],
    ['another drawer’s session', {}, 's2', false],
    ['no open session here', {}, null, false],
    ['a rental deposit', { category: 'caution' }, 's1', false],
    ['a supplier payment', { supplier_payment: { invoice_id: 'f1' } }, 's1', false],
    ['a cancellation', { reverses_movement_id: 'm0' }, 's1', false],
    ['a cancelled movement', { reversed_by_movement_id: 'm2' }, 's1', false],
    ['a closed session', { session_closed_at: '2026-03-02T19:00:00Z' }, 's1', false],
  ])('%s', (_, over, openSession, offered) => {
    expect(canCancelMovement({ ...base, ...over }, openSession)).toBe(offered);
  });
});

test('the label is required for "other" only, a blank one counting as none', () => {
  const parse = (body: object) => cashMovementInputSchema.safeParse({ amount_cents: 500, direction: 'in', idempotency_key: 'k', ...body });
  expect(parse({ category: 'other', label: ' ' }).error?.issues[0]?.message).toBe('CASH_LABEL_REQUIRED');
  expect(parse({ category: 'other', label: 'Clé' }).data?.label).toBe('Clé');
  expect(parse({ category: 'food' }).success).toBe(true);
});

describe('correcting a movement after its close', () => {
  const closed = { ...base, session_closed_at: '2026-03-02T19:00:00Z' };
  const owner = { owner: true, training: false };
  test.each<[string, Partial<CashMovementRecord>, { owner: boolean; training: boolean }, boolean]>([
    ['the owner, a closed session', {}, owner, true],
    ['an operator', {}, { owner: false, training: false }, false],
    ['in training', {}, { owner: true, training: true }, false],
    ['its session still open: cancelled instead', { session_closed_at: null }, owner, false],
    ['a rental deposit', { category: 'caution' }, owner, false],
    ['a supplier payment', { supplier_payment: { invoice_id: 'f1' } }, owner, false],
    ['a cancellation', { reverses_movement_id: 'm0' }, owner, false],
    ['a cancelled movement', { reversed_by_movement_id: 'm2' }, owner, false],
  ])('%s', (_, over, viewer, offered) => {
    expect(canRegularise({ ...closed, ...over }, viewer)).toBe(offered);
  });
});
