// What every money field of the till does with its text: the core's parser reads it, and a
// refused amount is named under the field and blocks the action that would use it. No field
// falls back on an earlier amount while its text is refused.
import type { MoneyInput } from '@tarvo/caisse-core';

export type MoneyRefusal = Extract<MoneyInput, { kind: 'refused' }>['reason'];

/** The text shown under a field for each refusal of the money parser. */
export const MONEY_REFUSAL_KEYS: Record<MoneyRefusal, string> = {
  negative: 'common.amount_refused_negative',
  ambiguous_separator: 'common.amount_refused_ambiguous',
  not_a_number: 'common.amount_refused_not_a_number',
  too_precise: 'common.amount_refused_too_precise',
};

/** The refusal text of a reading, or null when the text is empty or an amount. */
export const moneyRefusalKey = (input: MoneyInput): string | null => (input.kind === 'refused' ? MONEY_REFUSAL_KEYS[input.reason] : null);
