import type { CashDirection, CashMovementRecord } from '@tarvo/caisse-core';
import { periodBounds, type PeriodValue } from '../../list-view/period.ts';

/** A till or an operator the list is narrowed to, with the name it is shown by. */
export interface ChosenName {
  readonly id: string;
  readonly name: string;
}

export interface MovementFilters {
  readonly direction: CashDirection | null;
  readonly period: PeriodValue;
  readonly terminal: ChosenName | null;
  readonly operator: ChosenName | null;
}

/** The list's query: the period's instants on the shop's clock (none for all time), the direction, the till and the operator. */
export function movementSearch(filters: MovementFilters, timeZone: string, limit: number | null): string {
  const query = new URLSearchParams();
  const bounds = periodBounds(filters.period, timeZone);
  if (bounds) {
    query.set('from', bounds.from.toISOString());
    query.set('to', bounds.to.toISOString());
  }
  if (filters.direction) query.set('direction', filters.direction);
  if (filters.terminal) query.set('terminal_id', filters.terminal.id);
  if (filters.operator) query.set('operator_id', filters.operator.id);
  if (limit) query.set('limit', String(limit));
  return query.toString();
}

/**
 * What a till or operator filter offers: those the listed movements name, in name order, and the
 * chosen one even when the list no longer shows it.
 */
export function nameChoices(rows: readonly CashMovementRecord[], pick: (row: CashMovementRecord) => ChosenName | null, chosen: ChosenName | null): ChosenName[] {
  const byId = new Map<string, ChosenName>();
  for (const row of rows) {
    const named = pick(row);
    if (named) byId.set(named.id, named);
  }
  if (chosen) byId.set(chosen.id, chosen);
  return [...byId.values()].sort((a, b) => a.name.localeCompare(b.name));
}

export const terminalOf = (row: CashMovementRecord): ChosenName | null => ({ id: row.terminal_id, name: row.terminal_label ?? row.terminal_id });
export const operatorOf = (row: CashMovementRecord): ChosenName | null =>
  row.operator_user_id ? { id: row.operator_user_id, name: row.operator_name ?? row.operator_user_id } : null;
