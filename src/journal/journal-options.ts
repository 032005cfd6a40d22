// The choices of the journal's operator, register and method filters, from the loaded entries.
import { entrySchemeKeys, PAYMENT_METHOD_TRAITS, PAYMENT_SCHEMES, ONLINE_METHOD, schemeDisplayName, type JournalEntry, type OfferedTender } from '@tarvo/caisse-core';
import { methodKey } from './journal-rows.ts';

export interface Option {
  value: string;
  label: string;
}

/** Names seen in earlier periods, so that a chosen operator or register keeps its name after the period changes. */
export type NameMemory = Map<string, string>;

function withChosen(options: Option[], chosen: string, memory: NameMemory, fallback: string): Option[] {
  if (!chosen || options.some((option) => option.value === chosen)) return options;
  return [...options, { value: chosen, label: memory.get(chosen) ?? fallback }];
}

export function operatorOptions(entries: readonly JournalEntry[], chosen: string, memory: NameMemory, fallback: string, locale: string): Option[] {
  const named = new Map<string, { first: string; last: string }>();
  for (const entry of entries) {
    const first = entry.operator_first_name ?? '';
    const last = entry.operator_last_name ?? '';
    if (entry.operator_user_id && (first || last)) named.set(entry.operator_user_id, { first, last });
  }
  const collator = new Intl.Collator(locale);
  const options = [...named]
    .sort(([, a], [, b]) => collator.compare(a.first, b.first) || collator.compare(a.last, b.last))
    .map(([value, name]) => ({ value, label: [name.first, name.last].filter(Boolean).join(' ') }));
  for (const option of options) memory.set(option.value, option.label);
  return withChosen(options, chosen, memory, fallback);
}

export function registerOptions(entries: readonly JournalEntry[], chosen: string, memory: NameMemory, fallback: string, locale: string): Option[] {
  const labelled = new Map<string, string>();
  for (const entry of entries) if (!entry.terminal_is_system && entry.terminal_label) labelled.set(entry.terminal_id, entry.terminal_label);
  const collator = new Intl.Collator(locale);
  const options = [...labelled].sort(([, a], [, b]) => collator.compare(a, b)).map(([value, label]) => ({ value, label }));
  for (const option of options) memory.set(option.value, option.label);
  return withChosen(options, chosen, memory, fallback);
}

const BUILT_IN = ['cash', 'card', 'card_stripe', 'check', 'transfer', 'meal_voucher', 'holiday_voucher'];
const STORED = ['gift_card', 'credit_note', 'trade_in'];
const SCHEME_METHODS = Object.entries(PAYMENT_METHOD_TRAITS).flatMap(([method, traits]) => (traits.scheme === 'required' ? [method] : []));

/**
 * The method choices: the built-in methods, then each scheme method the shop takes, the entries
 * show or the filter holds, followed by its schemes in the registry's order; then the stored
 * values and online payments.
 */
export function methodChoices(entries: readonly JournalEntry[], chosen: ReadonlySet<string>, offered: readonly OfferedTender[]): string[] {
  const seen = new Set<string>(chosen);
  for (const entry of entries) for (const key of entrySchemeKeys(entry)) seen.add(key);
  for (const tender of offered) seen.add(tender.payment_scheme ? `${tender.method}:${tender.payment_scheme}` : tender.method);
  const schemes = SCHEME_METHODS.flatMap((method) => {
    const keys = PAYMENT_SCHEMES.filter((scheme) => scheme.kind === method).map((scheme) => `${method}:${scheme.slug}`);
    const shown = keys.filter((key) => seen.has(key));
    return seen.has(method) || shown.length > 0 ? [method, ...shown] : [];
  });
  return [...BUILT_IN, ...schemes, ...STORED, ONLINE_METHOD];
}

/** A method choice's label: the method's name, or the scheme's for a `method:scheme` choice. */
export function methodText(value: string, t: (key: string) => string): string {
  const [method, scheme] = value.split(':');
  if (!scheme) return t(methodKey(method!));
  return schemeDisplayName(method!, scheme) ?? scheme;
}
