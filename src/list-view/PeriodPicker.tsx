import { useCallback, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components';
import { shopTimeZone } from '../money';
import {
  DEFAULT_PRESETS,
  editCustomDay,
  periodLabel,
  presetLabelKey,
  presetPeriod,
  rememberPeriod,
  startingPeriod,
  type PeriodMemoryScope,
  type PeriodPreset,
  type PeriodValue,
} from './period.ts';
import { useCloseOutside } from './use-close-outside.ts';
import './period-picker.css';

export interface PeriodPickerProps {
  initial?: PeriodPreset;
  presets?: readonly PeriodPreset[];
  scope?: PeriodMemoryScope;
  /** A range the list sets from elsewhere (a saved view, the address): it replaces the picker's value. */
  value?: PeriodValue | null;
  onChange(value: PeriodValue): void;
  /** The clock; the current time unless a test sets another. */
  now?: () => Date;
}

/** The text a period reads as: its preset's label for `all-time`, else its days. */
export function usePeriodText(now: () => Date = () => new Date()) {
  const { t, i18n } = useTranslation();
  return (value: PeriodValue) => {
    const label = periodLabel(value, { language: i18n.language, now: now(), timeZone: shopTimeZone() });
    return 'key' in label ? t(label.key) : label.text;
  };
}

export function PeriodPicker({ initial = 'today', presets = DEFAULT_PRESETS, scope, value, onChange, now = () => new Date() }: PeriodPickerProps) {
  const { t } = useTranslation();
  const text = usePeriodText(now);
  const [own, setOwn] = useState(() => startingPeriod(scope, initial, now(), shopTimeZone()));
  const current = value ?? own;
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useCloseOutside([root], open, useCallback(() => setOpen(false), []));

  const change = (next: PeriodValue) => {
    setOwn(next);
    if (scope) rememberPeriod(scope, next);
    onChange(next);
  };

  return (
    <div ref={root} className="tv-period-picker" onKeyDown={(event) => event.key === 'Escape' && open && (event.stopPropagation(), setOpen(false))}>
      <Button variant="secondary" expanded={open} aria-haspopup="dialog" onClick={() => setOpen(!open)} testId="period-button">
        {text(current)}
      </Button>
      {open ? (
        <div role="dialog" aria-label={t('date_filter.title')} className="tv-period-picker__panel" data-testid="period-panel">
          <div className="tv-period-picker__presets">
            {presets.map((preset) => (
              <Button
                key={preset}
                variant={current.preset === preset ? 'primary' : 'ghost'}
                pressed={current.preset === preset}
                onClick={() => {
                  change(presetPeriod(preset, now(), shopTimeZone()));
                  setOpen(false);
                }}
              >
                {t(presetLabelKey(preset))}
              </Button>
            ))}
          </div>
          <fieldset className="tv-period-picker__custom">
            <legend>{t('date_filter.custom')}</legend>
            {(['from', 'to'] as const).map((end) => (
              <label key={end}>
                {t(end === 'from' ? 'date_filter.start' : 'date_filter.end')}
                <input
                  type="date"
                  min="1000-01-01"
                  max="9999-12-31"
                  value={current[end]}
                  onChange={(event) => {
                    const next = editCustomDay(current, end, event.target.value);
                    if (next !== current) change(next);
                  }}
                  data-testid={`period-${end}`}
                />
              </label>
            ))}
          </fieldset>
        </div>
      ) : null}
    </div>
  );
}

/** What a list with no rows in its period shows, with the action the list chooses. */
export function EmptyPeriodHint({ period, action, now }: { period: PeriodValue; action?: ReactNode; now?: () => Date }) {
  const { t } = useTranslation();
  const text = usePeriodText(now);
  return (
    <div className="tv-period-hint" data-testid="period-hint">
      <span>{t('date_filter.shown_period', { period: text(period) })}</span>
      {action}
    </div>
  );
}
