import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Field, Segmented, Select } from '../components';
import { parseDay } from '../list-view/period.ts';
import { PeriodPicker, usePeriodText } from '../list-view/PeriodPicker';
import { shopTimeZone } from '../money';
import { choosePeriod, comparisonOf, step, type StatsControls } from './stats-controls.ts';
import { StatsExportMenu } from './export/StatsExportMenu';
import { canStepForward, DEFAULT_STATS_PRESET, STATS_PRESETS, type ComparisonMode } from './stats-period.ts';

const MODES: readonly ComparisonMode[] = ['previous', 'last-year', 'custom'];
const modeKey = (mode: ComparisonMode) => `stats.comparison_mode_${mode.replace('-', '_')}`;

/** The period, its steps, the comparison, the basis and the updating mark, shared by the tabs. */
export function StatsToolbar({ controls, onChange, updating }: { controls: StatsControls; onChange(next: StatsControls): void; updating: boolean }) {
  const { t } = useTranslation();
  const periodText = usePeriodText();
  const comparison = comparisonOf(controls);
  const allTime = controls.origin === 'all-time';
  return (
    <div className="tv-stats__toolbar" data-testid="stats-toolbar">
      <div className="tv-stats__period">
        {!allTime && (
          <Button variant="icon" aria-label={t('stats.period_step_back')} title={t('stats.period_step_back')} onClick={() => onChange(step(controls, -1))} testId="stats-step-back">
            <ChevronLeft size={16} aria-hidden />
          </Button>
        )}
        <PeriodPicker initial={DEFAULT_STATS_PRESET} presets={STATS_PRESETS} scope="statistics" value={controls.window} onChange={(window) => onChange(choosePeriod(controls, window))} />
        {!allTime && (
          <Button
            variant="icon"
            aria-label={t('stats.period_step_forward')}
            title={t('stats.period_step_forward')}
            disabled={!canStepForward(controls.window, controls.origin, new Date(), shopTimeZone())}
            onClick={() => onChange(step(controls, 1))}
            testId="stats-step-forward"
          >
            <ChevronRight size={16} aria-hidden />
          </Button>
        )}
      </div>
      {comparison && (
        <div className="tv-stats__comparison">
          <Field label={t('stats.comparison_label')}>
            <Select
              size="sm"
              value={controls.mode}
              options={MODES.map((mode) => ({ value: mode, label: t(modeKey(mode)) }))}
              onChange={(mode) => onChange({ ...controls, mode, customStart: mode === 'custom' ? (controls.customStart ?? comparison.from) : controls.customStart })}
              testId="stats-comparison-mode"
            />
          </Field>
          {controls.mode === 'custom' && (
            <label className="tv-stats__custom-start">
              {t('stats.comparison_start')}
              <input
                type="date"
                min="1000-01-01"
                max="9999-12-31"
                value={controls.customStart ?? comparison.from}
                onChange={(event) => {
                  const day = parseDay(event.target.value);
                  if (day !== null) onChange({ ...controls, customStart: day });
                }}
                data-testid="stats-comparison-start"
              />
            </label>
          )}
          <span className="tv-stats__muted" data-testid="stats-comparison-range">
            {t('stats.comparison_vs', { period: periodText(comparison) })}
          </span>
        </div>
      )}
      <Segmented
        size="sm"
        label={t('stats.basis_label')}
        value={controls.basis}
        onChange={(basis) => onChange({ ...controls, basis })}
        options={[
          { value: 'ttc', label: t('stats.basis_ttc'), testId: 'stats-basis-ttc' },
          { value: 'ht', label: t('stats.basis_ht'), testId: 'stats-basis-ht' },
        ]}
      />
      {updating && (
        <span className="tv-stats__updating" role="status" data-testid="stats-updating">
          {t('stats.updating')}
        </span>
      )}
      <StatsExportMenu window={controls.window} />
    </div>
  );
}
