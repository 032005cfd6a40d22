import { useTranslation } from 'react-i18next';
import { Popover } from '../list-view/Popover';
import './choice-set.css';

export interface Choice {
  value: string;
  label: string;
}

/** A filter of several values at once: a button naming how many are chosen, and a list of boxes. */
export function ChoiceSet({ label, allLabel, choices, chosen, onChange, testId }: {
  label: string;
  allLabel: string;
  choices: readonly Choice[];
  chosen: ReadonlySet<string>;
  onChange(chosen: Set<string>): void;
  testId: string;
}) {
  const { t } = useTranslation();
  const toggle = (value: string) => {
    const next = new Set(chosen);
    if (next.has(value)) next.delete(value);
    else next.add(value);
    onChange(next);
  };
  const only = chosen.size === 1 ? choices.find((choice) => chosen.has(choice.value)) : undefined;
  const text = chosen.size === 0 ? allLabel : (only?.label ?? t('journal.filter_chosen', { count: chosen.size }));
  return (
    <Popover button={{ children: text, variant: 'outline', size: 'sm', testId }} kind="dialog" label={label}>
      {() => (
        <div className="tv-journal__choices" data-testid={`${testId}-panel`}>
          {choices.map((choice) => (
            <label key={choice.value} className="tv-journal__choice">
              <input type="checkbox" checked={chosen.has(choice.value)} onChange={() => toggle(choice.value)} data-testid={`${testId}-${choice.value}`} />
              {choice.label}
            </label>
          ))}
        </div>
      )}
    </Popover>
  );
}
