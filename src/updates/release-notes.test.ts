import { describe, expect, test } from 'vitest';
import type { ReleaseHistoryEntry } from './release-history';
import { buildDigest, noteBulletCount, parseNoteLine } from './release-notes';

describe('parseNoteLine', () => {
  test.for([
    ['plain title and explanation', '• Tickets : plus rapides', { emoji: null, title: 'Tickets', explanation: 'Plus rapides', tag: null }],
    ['bullet without blank, line with margins', '  •Tickets : plus rapides  ', { emoji: null, title: 'Tickets', explanation: 'Plus rapides', tag: null }],
    ['flag pair', '• 🇫🇷 Factures : mentions légales', { emoji: '🇫🇷', title: 'Factures', explanation: 'Mentions légales', tag: null }],
    ['keycap', '• 3️⃣ Paiement : en trois fois', { emoji: '3️⃣', title: 'Paiement', explanation: 'En trois fois', tag: null }],
    ['keycap without selector', '• #⃣ Codes : tous', { emoji: '#⃣', title: 'Codes', explanation: 'Tous', tag: null }],
    ['pictograph with joiners and selectors', '• 🧑🏽‍🔧 Atelier : suivi des réparations', { emoji: '🧑🏽‍🔧', title: 'Atelier', explanation: 'Suivi des réparations', tag: null }],
    ['pictograph with a selector', '• ❤️ Clients : fidélité', { emoji: '❤️', title: 'Clients', explanation: 'Fidélité', tag: null }],
    ['only the first " : " splits', '• Prix : de 2 : 3', { emoji: null, title: 'Prix', explanation: 'De 2 : 3', tag: null }],
    ['tag "à"', '• 🔒 Clôture : plus sûre, — à la caisse.', { emoji: '🔒', title: 'Clôture', explanation: 'Plus sûre.', tag: 'À la caisse' }],
    ['tag "droit", any case, after a semicolon', '• Stock : inventaire tournant ; — Droit de gestion', { emoji: null, title: 'Stock', explanation: 'Inventaire tournant.', tag: 'Droit de gestion' }],
    ['tag "À" upper-cased already', '• Stock : inventaire — À la réserve', { emoji: null, title: 'Stock', explanation: 'Inventaire.', tag: 'À la réserve' }],
    ['a dash phrase that is no tag', '• Stock : inventaire — pour tous', { emoji: null, title: 'Stock', explanation: 'Inventaire — pour tous', tag: null }],
    ['only the last dash phrase is a tag', '• Stock : à faire — à la réserve — pour tous', { emoji: null, title: 'Stock', explanation: 'À faire — à la réserve — pour tous', tag: null }],
    ['"à" must be a word', '• Stock : inventaire — àla réserve', { emoji: null, title: 'Stock', explanation: 'Inventaire — àla réserve', tag: null }],
  ])('%s', ([, line, expected]) => {
    expect(parseNoteLine(line as string)).toEqual(expected);
  });

  test.for([
    ['a heading', 'Nouveautés de décembre'],
    ['no separator', '• Tickets plus rapides'],
    ['a colon without blanks', '• Tickets: plus rapides'],
    ['the separator at the start', '•  : plus rapides'],
    ['the separator right after the emoji', '• 🚀 : plus rapides'],
    ['a blank line', '   '],
  ] as const)('%s does not parse', ([, line]) => {
    expect(parseNoteLine(line)).toBeNull();
  });
});

test('noteBulletCount counts bullet lines only', () => {
  expect(noteBulletCount('Caisse\n• A : a\n  • B : b\n\n- C\n•')).toBe(3);
  expect(noteBulletCount('')).toBe(0);
});

const release = (version: string, notes: string): ReleaseHistoryEntry => ({ version, date: '2026-12-01', notes });

describe('buildDigest', () => {
  test('splits features from the other lines and labels them with short versions', () => {
    const digest = buildDigest(
      [release('1.115.0', '• 🚀 Tickets : plus rapides — à la caisse\n\n• Corrections : diverses'), release('1.114.2', '• ✨ Avoirs : par courriel')],
      '1.114.0',
    );
    expect(digest).toMatchObject({
      runningLabel: '1.114',
      targetLabel: '1.115',
      features: [
        { emoji: '🚀', title: 'Tickets', tag: 'À la caisse', version: '1.115.0', label: '1.115' },
        { emoji: '✨', title: 'Avoirs', version: '1.114.2', label: '1.114.2' },
      ],
      also: [{ title: 'Corrections', version: '1.115.0', label: '1.115' }],
      chips: [
        { kind: 'version', version: '1.114.2', label: '1.114.2', target: false },
        { kind: 'version', version: '1.115.0', label: '1.115', target: true },
      ],
      highlightedVersions: ['1.115.0', '1.114.2'],
    });
  });

  test('a short label colliding with the running version shows every version in full', () => {
    const digest = buildDigest([release('1.115.0', '• A : a'), release('1.114.0', '• B : b')], '1.114.0-2');
    expect(digest).toMatchObject({
      runningLabel: '1.114.0-2',
      targetLabel: '1.115.0',
      also: [{ label: '1.115.0' }, { label: '1.114.0' }],
      chips: [{ label: '1.114.0' }, { label: '1.115.0' }],
    });
  });

  test('five releases: a count chip for the older ones, the two newest highlighted', () => {
    const history = ['1.119.0', '1.118.0', '1.117.0', '1.116.0', '1.115.0'].map((version) => release(version, '• A : a'));
    const digest = buildDigest(history, '1.114.0');
    expect(digest?.chips).toEqual([
      { kind: 'count', count: 3 },
      { kind: 'version', version: '1.118.0', label: '1.118', target: false },
      { kind: 'version', version: '1.119.0', label: '1.119', target: true },
    ]);
    expect(digest?.highlightedVersions).toEqual(['1.119.0', '1.118.0']);
  });

  test.for([
    ['no history', []],
    ['an entry without lines', [release('1.115.0', '• A : a'), release('1.114.1', ' \n')]],
    ['an entry with a heading', [release('1.115.0', 'Décembre\n• A : a')]],
    ['a bullet without a title', [release('1.115.0', '• A : a\n• plus rapide')]],
  ])('%s gives no digest', ([, history]) => {
    expect(buildDigest(history as ReleaseHistoryEntry[], '1.114.0')).toBeNull();
  });
});
