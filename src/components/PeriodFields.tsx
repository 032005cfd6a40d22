import { Field } from './Field';
import { TextInput } from './TextInput';

/** A period's first and last day as typed, with the day it may not go past. */
export interface PeriodUpToToday {
  start: string;
  end: string;
  today: string;
  setStart(day: string): void;
  setEnd(day: string): void;
}

/** Both days given, the first not after the last, none after today. */
export const periodUpToTodayValid = ({ start, end, today }: Pick<PeriodUpToToday, 'start' | 'end' | 'today'>) => start !== '' && end !== '' && start <= end && end <= today;

interface PeriodFieldsProps {
  period: PeriodUpToToday;
  startLabel: string;
  endLabel: string;
  /** The fields' test ids: `<testId>-start` and `<testId>-end`. */
  testId: string;
}

/** The two date fields of a period that ends today at the latest. */
export function PeriodFields({ period, startLabel, endLabel, testId }: PeriodFieldsProps) {
  return (
    <>
      <Field label={startLabel} width="sm">
        <TextInput type="date" value={period.start} max={period.today} onChange={period.setStart} testId={`${testId}-start`} />
      </Field>
      <Field label={endLabel} width="sm">
        <TextInput type="date" value={period.end} max={period.today} onChange={period.setEnd} testId={`${testId}-end`} />
      </Field>
    </>
  );
}
