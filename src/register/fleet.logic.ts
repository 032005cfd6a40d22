import { callService } from '../services/remote-call.ts';
import type { RegisterRecord } from './register.logic.ts';

/** A register whose cash session is still open, as GET `/sessions/open-drawers` lists it. */
export interface OpenDrawer {
  terminal_id: string;
  terminal_label: string;
  is_current_register: boolean;
  opened_by_name: string;
  expected_cash_cents: number;
  session_id: string;
}

export const fleetQuery = (token: string | null) => ({
  queryKey: ['registers', token],
  retry: false,
  queryFn: () => callService<{ registers: RegisterRecord[] }>('/terminals'),
});

export const openDrawersQuery = (token: string | null) => ({
  queryKey: ['open-drawers', token],
  queryFn: () => callService<OpenDrawer[]>('/sessions/open-drawers'),
});

/** What one row of the fleet shows and offers. */
export interface FleetRow {
  register: RegisterRecord;
  active: boolean;
  thisMachine: boolean;
  drawerOpen: boolean;
  /** Set while the keypad refuses codes after too many wrong ones. */
  keypadLockedUntil: Date | null;
  canEndResidence: boolean;
  canUnlock: boolean;
  /** Move to another computer with a claim code, or retire: only a register in service. */
  canMoveOrRetire: boolean;
}

/** The owner's view of the shop's registers: registers in service first, in the service's order. */
export function fleetRows(registers: readonly RegisterRecord[], thisRegisterId: string | null, drawers: readonly OpenDrawer[], now: Date): FleetRow[] {
  const open = new Set(drawers.map((drawer) => drawer.terminal_id));
  const rows = registers.map((register): FleetRow => {
    const active = register.status === 'active';
    const lockedUntil = register.locked_until ? new Date(register.locked_until) : null;
    const locked = lockedUntil !== null && lockedUntil.getTime() > now.getTime();
    return {
      register,
      active,
      thisMachine: register.id === thisRegisterId,
      drawerOpen: open.has(register.id),
      keypadLockedUntil: locked ? lockedUntil : null,
      canEndResidence: active && register.resident !== null,
      canUnlock: active && locked,
      canMoveOrRetire: active,
    };
  });
  return [...rows.filter((row) => row.active), ...rows.filter((row) => !row.active)];
}

/** The drawers an owner may close from here: every register's but this computer's own. */
export const closableDrawers = (drawers: readonly OpenDrawer[]) => drawers.filter((drawer) => !drawer.is_current_register);
