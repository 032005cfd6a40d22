import type { PeriodValue } from '../list-view/period.ts';
import {
  automaticUnit,
  comparisonWindow,
  DEFAULT_COMPARISON_MODE,
  drillInto,
  offeredUnits,
  stepWindow,
  type Bucket,
  type BucketUnit,
  type ComparisonMode,
  type PeriodOrigin,
} from './stats-period.ts';

/** The statistics toolbar's choices: the window and where it came from, the comparison, the basis and the unit. */
export interface StatsControls {
  window: PeriodValue;
  /** The preset the window was chosen or stepped from. */
  origin: PeriodOrigin;
  mode: ComparisonMode;
  customStart: string | null;
  basis: 'ttc' | 'ht';
  /** A unit the user chose; null for the automatic one. */
  unit: BucketUnit | null;
}

export const initialControls = (window: PeriodValue): StatsControls => ({ window, origin: window.preset, mode: DEFAULT_COMPARISON_MODE, customStart: null, basis: 'ttc', unit: null });

/** A window chosen in the picker: a preset sets the origin again; the unit is chosen again for it. */
export const choosePeriod = (controls: StatsControls, window: PeriodValue): StatsControls => ({ ...controls, window, origin: window.preset, unit: null });

export const step = (controls: StatsControls, steps: number): StatsControls => ({ ...controls, window: stepWindow(controls.window, controls.origin, steps) });

/** Drilling into a bucket: the window becomes its days, compared and stepped as a custom range. */
export const drill = (controls: StatsControls, bucket: Pick<Bucket, 'firstDay' | 'lastDay'>): StatsControls => ({
  ...controls,
  window: drillInto(controls.window, bucket),
  origin: 'custom',
  unit: null,
});

export const comparisonOf = (controls: StatsControls): PeriodValue | null => comparisonWindow(controls.window, controls.origin, controls.mode, controls.customStart);

/** The unit the chart draws by: the one chosen while the window offers it, else the automatic one. */
export const unitOf = (controls: StatsControls): BucketUnit =>
  controls.unit !== null && offeredUnits(controls.window).includes(controls.unit) ? controls.unit : automaticUnit(controls.window);
