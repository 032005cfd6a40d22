import type { CashMovementRecord } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { movementSearch, nameChoices, operatorOf, terminalOf } from './movement-filters.ts';

const allTime = { from: '2000-01-01', to: '2026-03-02', preset: 'all-time' } as const;

test.for([
  ['all time sends no bounds', { direction: null, period: allTime, terminal: null, operator: null }, 'limit=500'],
  // Paris is one hour ahead in winter: the shop's day starts at 23:00 the evening before.
  ['a day is sent as its instants on the shop’s clock', { direction: 'out', period: { from: '2026-03-02', to: '2026-03-02', preset: 'custom' }, terminal: null, operator: null },
    'from=2026-03-01T23%3A00%3A00.000Z&to=2026-03-02T22%3A59%3A59.999Z&direction=out&limit=500'],
  ['a till and an operator are sent by id', { direction: null, period: allTime, terminal: { id: 't-1', name: 'Comptoir' }, operator: { id: 'u-1', name: 'Léa' } },
    'terminal_id=t-1&operator_id=u-1&limit=500'],
] as const)('%s', ([, filters, expected]) => {
  expect(movementSearch(filters, 'Europe/Paris', 500)).toBe(expected);
});

test('the filters offer the tills and operators the list names, and keep the chosen one when the list no longer shows it', () => {
  const row = (terminal: [string, string], operator: [string, string] | null) =>
    ({ terminal_id: terminal[0], terminal_label: terminal[1], operator_user_id: operator?.[0] ?? null, operator_name: operator?.[1] ?? null }) as CashMovementRecord;
  const rows = [row(['t-2', 'Comptoir'], ['u-1', 'Zoé']), row(['t-1', 'Atelier'], null), row(['t-2', 'Comptoir'], ['u-2', 'Adam'])];
  expect(nameChoices(rows, terminalOf, null).map((choice) => choice.name)).toEqual(['Atelier', 'Comptoir']);
  expect(nameChoices(rows, operatorOf, null).map((choice) => choice.name)).toEqual(['Adam', 'Zoé']);
  expect(nameChoices([], operatorOf, { id: 'u-3', name: 'Léa' })).toEqual([{ id: 'u-3', name: 'Léa' }]);
});
