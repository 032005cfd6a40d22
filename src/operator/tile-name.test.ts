import { expect, test } from 'vitest';
import { fullName, tileName } from './tile-name.ts';

test.each([
  [{ first_name: 'Léa', last_name: 'Martin' }, 'Léa M.', 'Léa Martin'],
  [{ first_name: '  Léa ', last_name: null }, 'Léa', 'Léa'],
  [{ first_name: 'Maximilienne', last_name: 'dupont' }, 'Maximilien… D.', 'Maximilienne dupont'],
  [{ first_name: 'Jo', last_name: "  'Hara" }, 'Jo H.', "Jo 'Hara"],
  [{ first_name: 'Ana', last_name: '2e' }, 'Ana 2.', 'Ana 2e'],
  [{ first_name: 'Zoë', last_name: '' }, 'Zoë', 'Zoë'],
  [{ first_name: 'Ólafurinnn', last_name: 'Ö' }, 'Ólafurinnn Ö.', 'Ólafurinnn Ö'],
])('%j is %s on its tile', (person, tile, full) => {
  expect(tileName(person)).toBe(tile);
  expect(fullName(person)).toBe(full);
});
