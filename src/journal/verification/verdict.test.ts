import { describe, expect, test } from 'vitest';
import { translations } from '../../i18n';
import type { VerifyResult } from './verification.api.ts';
import { verdictView, type VerdictText } from './verdict.ts';

await translations.loadNamespaces(['journal']);
const fr = translations.i18n.getFixedT('fr');
const read = (text: VerdictText | null) => (text ? fr(text.key, text.params) : null);
/** The verdict as the panel reads it, line by line. */
const lines = (result: VerifyResult) => {
  const view = verdictView(result);
  return [read(view.headline), read(view.detail), read(view.reason), read(view.place), read(view.technicalLog?.warning ?? null), read(view.technicalLog?.at ?? null)].filter(Boolean);
};
const intactLog = { valid: true, broken_at_sequence: null };

describe('a verdict reads', () => {
  test.each<[string, VerifyResult, string[]]>([
    ['a valid journal with its count', { valid: true, entry_count: 1, technical_log: intactLog }, ['Journal intègre', '1 écriture vérifiée']],
    ['a failure without a reason: only the break and its place', { valid: false, entry_count: 9, broken_at: { sequence_number: 4, terminal_label: 'Comptoir', terminal_is_system: false } }, ['Rupture détectée', 'Caisse Comptoir · écriture n°4']],
    ['a failure with an unknown reason and no place', { valid: false, entry_count: 9, reason: 'quantum' }, ['Rupture détectée']],
    [
      'a change on the closures chain',
      { valid: false, entry_count: 9, reason: 'hash_chain', broken_at: { sequence_number: 2, terminal_is_system: true, terminal_kind: 'closure' } },
      ['Rupture détectée', 'Une écriture a été modifiée', 'Clôtures · écriture n°2'],
    ],
    [
      'missing entries on the online chain',
      { valid: false, entry_count: 9, reason: 'entries_removed', broken_at: { sequence_number: 7, terminal_is_system: true, terminal_kind: 'online' } },
      ['Rupture détectée', 'Des écritures manquent', 'Locations en ligne · écriture n°7'],
    ],
    [
      'an unsigned entry on a till without a label',
      { valid: false, entry_count: 9, reason: 'signature', broken_at: { sequence_number: 3, terminal_label: null, terminal_is_system: false } },
      ['Rupture détectée', "Une écriture n'est pas authentifiée", 'Caisse - · écriture n°3'],
    ],
    [
      'an altered technical log beside a valid journal',
      { valid: true, entry_count: 2, technical_log: { valid: false, broken_at_sequence: 5 } },
      ['Journal intègre', '2 écritures vérifiées', 'Journal des événements techniques altéré', 'Événement n°5'],
    ],
    ['an altered technical log without its place', { valid: true, entry_count: 2, technical_log: { valid: false } }, ['Journal intègre', '2 écritures vérifiées', 'Journal des événements techniques altéré']],
  ])('%s', (_case, result, expected) => {
    expect(lines(result)).toEqual(expected);
  });
});
