import { readStored, writeStored } from '../services/web-storage.ts';

/** A step's own state from its inputs; `absent` while the area that feeds it is not part of this build. */
export type StepInput = 'unknown' | 'open' | 'done' | 'skipped' | 'absent';
export type StepName = 'close' | 'cheques' | 'z';
export type StepDisplay = 'done' | 'skipped' | 'current' | 'todo';

export interface EndOfDayInputs {
  /** Whether this till's drawer is open; null while loading. */
  sessionOpen: boolean | null;
  /** How many cheques may be deposited; null while loading, undefined when cheques are not kept. */
  depositableCheques?: number | null;
  chequesLater: boolean;
  /** The daily closure preview's count of entries; null while loading, undefined when closures are not kept. */
  zEntriesCovered?: number | null;
  daySealed: boolean;
  rights: { close: boolean; cheques: boolean; z: boolean };
}

export function stepInputs(inputs: EndOfDayInputs): Record<StepName, StepInput> {
  const close: StepInput = inputs.sessionOpen === null ? 'unknown' : inputs.sessionOpen ? 'open' : 'done';
  const cheques: StepInput =
    inputs.depositableCheques === undefined ? 'absent' : inputs.depositableCheques === null ? 'unknown' : inputs.depositableCheques === 0 ? 'done' : inputs.chequesLater ? 'skipped' : 'open';
  const z: StepInput = inputs.zEntriesCovered === undefined ? 'absent' : inputs.zEntriesCovered === null ? 'unknown' : inputs.zEntriesCovered === 0 ? 'done' : 'open';
  return { close, cheques, z };
}

export interface ShownStep {
  name: StepName;
  display: StepDisplay;
  /** The user lacks the right to act on it. */
  reserved: boolean;
}

/** The steps shown, in order: the first open one the user may act on is current. */
export function shownSteps(inputs: EndOfDayInputs): ShownStep[] {
  const states = stepInputs(inputs);
  let currentTaken = false;
  return (['close', 'cheques', 'z'] as const)
    .filter((name) => states[name] !== 'absent')
    .map((name) => {
      const state = states[name];
      const reserved = !inputs.rights[name];
      if (state === 'done' || state === 'skipped') return { name, display: state, reserved };
      const current = !currentTaken && state === 'open' && !reserved;
      if (current) currentTaken = true;
      return { name, display: current ? 'current' : 'todo', reserved };
    });
}

export type EndOfDayView = 'recap' | 'close' | 'z' | 'done';

export function endOfDayView(inputs: EndOfDayInputs): EndOfDayView {
  const states = stepInputs(inputs);
  if (inputs.daySealed) return 'recap';
  if (states.close === 'unknown' || (states.close === 'open' && inputs.rights.close)) return 'close';
  if (states.z === 'done' || states.z === 'absent') return 'done';
  return 'z';
}

/** "Later" for the cheques holds for one business day of one shop only. */
export const chequesLaterKey = (shopId: string | null, businessDay: string) => `tarvo.endOfDay.chequesLater:${shopId ?? '-'}:${businessDay}`;

export const chequesDeferred = (shopId: string | null, businessDay: string): boolean => readStored('local', chequesLaterKey(shopId, businessDay)) === '1';

export function deferCheques(shopId: string | null, businessDay: string): void {
  writeStored('local', chequesLaterKey(shopId, businessDay), '1');
}
