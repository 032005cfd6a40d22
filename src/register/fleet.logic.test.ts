import { expect, test } from 'vitest';
import { closableDrawers, fleetRows, type OpenDrawer } from './fleet.logic.ts';
import type { RegisterRecord } from './register.logic.ts';

const now = new Date('2026-03-10T10:00:00Z');
const register = (id: string, fields: Partial<RegisterRecord> = {}): RegisterRecord => ({
  id,
  label: id,
  status: 'active',
  last_seen_at: null,
  live: false,
  locked_until: null,
  resident: null,
  ...fields,
});
const drawer = (terminalId: string, current = false): OpenDrawer => ({
  terminal_id: terminalId,
  terminal_label: terminalId,
  is_current_register: current,
  opened_by_name: 'Léa M.',
  expected_cash_cents: 15_230,
  session_id: `s-${terminalId}`,
});

test.each<[string, Partial<RegisterRecord>, Record<string, unknown>]>([
  ['a plain register may be moved or retired', {}, { active: true, canMoveOrRetire: true, canUnlock: false, canEndResidence: false, keypadLockedUntil: null }],
  ['a blocked keypad can be unlocked until its time', { locked_until: '2026-03-10T10:15:00Z' }, { canUnlock: true, keypadLockedUntil: new Date('2026-03-10T10:15:00Z') }],
  ['a block whose time has passed is no block', { locked_until: '2026-03-10T09:59:00Z' }, { canUnlock: false, keypadLockedUntil: null }],
  ['a resident can be ended', { resident: { user_id: 'u', name: 'Léa M.' } }, { canEndResidence: true }],
  ['a retired register offers nothing', { status: 'retired', locked_until: '2026-03-10T11:00:00Z', resident: { user_id: 'u', name: 'Léa M.' } }, { active: false, canMoveOrRetire: false, canUnlock: false, canEndResidence: false }],
])('%s', (_, fields, expected) => {
  expect(fleetRows([register('r', fields)], null, [], now)[0]).toMatchObject(expected);
});

test('rows mark this computer and open drawers, registers in service first', () => {
  const rows = fleetRows([register('old', { status: 'retired' }), register('counter'), register('back')], 'back', [drawer('counter')], now);
  expect(rows.map((row) => [row.register.id, row.thisMachine, row.drawerOpen])).toEqual([
    ['counter', false, true],
    ['back', true, false],
    ['old', false, false],
  ]);
});

test("this computer's own drawer is closed at the register, not from the fleet", () => {
  expect(closableDrawers([drawer('back', true), drawer('counter')]).map((row) => row.terminal_id)).toEqual(['counter']);
});
