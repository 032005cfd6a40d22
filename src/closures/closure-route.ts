/** The report a closures address opens, and the address of a report. */
import type { Route, RouteValue } from '../navigation/routes.ts';
import type { ClosureTarget } from '../printing/flows/closure-print.ts';
import { CLOSURE_SCOPES, type ClosureScope } from './closure-types.ts';

export function closureTargetOf(value: RouteValue | undefined): ClosureTarget | null {
  if (value === 'live') return { kind: 'live' };
  if (typeof value !== 'object') return null;
  const closureNumber = Number(value.closureNumber);
  if (!(CLOSURE_SCOPES as readonly string[]).includes(value.periodType ?? '') || !Number.isSafeInteger(closureNumber) || closureNumber < 1) return null;
  return { kind: 'sealed', periodType: value.periodType as ClosureScope, closureNumber };
}

export const targetRoute = (target: ClosureTarget): Route =>
  target.kind === 'live'
    ? { screen: 'clotures', closure: 'live' }
    : { screen: 'clotures', closure: { periodType: target.periodType, closureNumber: String(target.closureNumber) } };
