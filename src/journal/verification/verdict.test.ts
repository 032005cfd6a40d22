import { describe, expect, test } from 'vitest';
import { translations } from '../../i18n';
import type { VerifyBrokenAt, VerifyResult } from '@tarvo/caisse-core';
import { verdictView, type VerdictText } from './verdict.ts';

await translations.loadNamespaces(['journal']);
const fr = translations.i18n.getFixedT('fr');
const read = (text: VerdictText | null) => (text ? fr(text.key, text.params) : null);
/** The verdict as the panel reads it, line by line. */
const lines = (result: VerifyResult) => {
  const view = verdictView(result);
  return [read(view.headline), read(view.detail), read(view.reason), read(view.place), read(view.technicalLog?.warning ?? null), read(view.technicalLog?.at ?? null)].filter(Boolean);
};
const intactLog: VerifyResult['technical_log'] = { valid: true, broken_at_sequence: null };
const valid = (entry_count: number, technical_log = intactLog): VerifyResult => ({ valid: true, entry_count, technical_log });
const broken = (reason: VerifyResult['reason'], broken_at?: Partial<VerifyBrokenAt>): VerifyResult => ({
  valid: false,
  entry_count: 9,
  ...(reason ? { reason } : {}),
  ...(broken_at ? { broken_at: { sequence_number: 1, terminal_label: null, terminal_is_system: false, terminal_kind: 'register', ...broken_at } } : {}),
  technical_log: intactLog,
});

describe('a verdict reads', () => {
  test.each<[string, VerifyResult, string[]]>([
    ['a valid journal with its count', valid(1), ['Journal intègre', '1 écriture vérifiée']],
    ['a failure without a reason: only the break and its place', broken(undefined, { sequence_number: 4, terminal_label: 'Comptoir' }), ['Rupture détectée', 'Caisse Comptoir · écriture n°4']],
    ['a failure with a reason it does not know and no place', broken('quantum' as VerifyResult['reason']), ['Rupture détectée']],
    [
      'a change on the closures chain',
      broken('hash_chain', { sequence_number: 2, terminal_is_system: true, terminal_kind: 'closure' }),
      ['Rupture détectée', 'Une écriture a été modifiée', 'Clôtures · écriture n°2'],
    ],
    [
      'missing entries on the online chain',
      broken('entries_removed', { sequence_number: 7, terminal_is_system: true, terminal_kind: 'online' }),
      ['Rupture détectée', 'Des écritures manquent', 'Locations en ligne · écriture n°7'],
    ],
    ['an unsigned entry on a till without a label', broken('signature', { sequence_number: 3 }), ['Rupture détectée', "Une écriture n'est pas authentifiée", 'Caisse - · écriture n°3']],
    [
      'an altered technical log beside a valid journal',
      valid(2, { valid: false, broken_at_sequence: 5 }),
      ['Journal intègre', '2 écritures vérifiées', 'Journal des événements techniques altéré', 'Événement n°5'],
    ],
    ['an altered technical log without its place', valid(2, { valid: false, broken_at_sequence: null }), ['Journal intègre', '2 écritures vérifiées', 'Journal des événements techniques altéré']],
  ])('%s', (_case, result, expected) => {
    expect(lines(result)).toEqual(expected);
  });
});
