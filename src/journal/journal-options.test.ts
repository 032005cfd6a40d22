import type { JournalEntry } from '@tarvo/caisse-core';
import { expect, it } from 'vitest';
import { methodChoices, operatorOptions, registerOptions, type NameMemory } from './journal-options';

const entry = (extra: Partial<JournalEntry>): JournalEntry => ({ id: 'e', sequence_number: 1, terminal_id: 't', entry_type: 'sale', amount_total_cents: 0, entry_hash: '', payload: {}, ...extra });

it('operators are those with a name, by first then last name; a chosen one out of the period keeps the name it had', () => {
  const memory: NameMemory = new Map();
  const period = [
    entry({ operator_user_id: 'u2', operator_first_name: 'Émile', operator_last_name: 'Roux' }),
    entry({ operator_user_id: 'u1', operator_first_name: 'Emile', operator_last_name: 'Blanc' }),
    entry({ operator_user_id: 'u3', operator_first_name: 'Zoé', operator_last_name: null }),
    entry({ operator_user_id: 'u4' }),
  ];
  expect(operatorOptions(period, '', memory, 'Opérateur', 'fr').map((option) => option.label)).toEqual(['Emile Blanc', 'Émile Roux', 'Zoé']);
  expect(operatorOptions([], 'u2', memory, 'Opérateur', 'fr')).toEqual([{ value: 'u2', label: 'Émile Roux' }]);
  expect(operatorOptions([], 'u9', memory, 'Opérateur', 'fr')).toEqual([{ value: 'u9', label: 'Opérateur' }]);
});

it('registers leave out the system chains and those without a label', () => {
  const options = registerOptions(
    [entry({ terminal_id: 'b', terminal_label: 'Vitrine' }), entry({ terminal_id: 'a', terminal_label: 'Atelier' }), entry({ terminal_id: 's', terminal_label: 'Clôtures', terminal_is_system: true }), entry({ terminal_id: 'n' })],
    '',
    new Map(),
    'Caisse',
    'fr',
  );
  expect(options).toEqual([{ value: 'a', label: 'Atelier' }, { value: 'b', label: 'Vitrine' }]);
});

it('method choices add the scheme methods the shop takes, shows or filters by, each with its schemes in the registry order', () => {
  const seen = [entry({ payload: { payments: [{ method: 'local_currency', payment_scheme: 'gonette' }] } })];
  expect(methodChoices([], new Set(), [])).toEqual(['cash', 'card', 'card_stripe', 'check', 'transfer', 'meal_voucher', 'holiday_voucher', 'gift_card', 'credit_note', 'trade_in', 'online']);
  expect(methodChoices(seen, new Set(['local_currency:eusko']), [{ method: 'app_payment', payment_scheme: 'twint' }]).slice(7, -4)).toEqual([
    'app_payment', 'app_payment:twint', 'local_currency', 'local_currency:eusko', 'local_currency:gonette',
  ]);
});
