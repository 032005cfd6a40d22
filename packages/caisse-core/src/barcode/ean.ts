// EAN-13 and EAN-8 (GS1): the left half's digits in set L or G, the right half's in set R,
// between start, centre and end guards. In EAN-13 the first digit is not drawn: it picks the
// L/G sets of the left half.

/** Set L, per digit; set R is its complement and set G set R reversed. */
const SET_L = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const SET_R = SET_L.map((pattern) => Array.from(pattern, (bit) => (bit === '1' ? '0' : '1')).join(''));
const SET_G = SET_R.map((pattern) => Array.from(pattern).reverse().join(''));

/** EAN-13: the left half's sets for each first digit. */
const LEFT_SETS_BY_FIRST_DIGIT = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];
const EAN8_LEFT_SETS = 'LLLL';

const EDGE_GUARD = '101';
const CENTRE_GUARD = '01010';

/** GS1 check digit: weights 3 and 1 from the rightmost data digit, summing to a multiple of 10. */
export function hasValidCheckDigit(digits: string): boolean {
  const values = Array.from(digits, Number);
  const check = values.pop();
  const sum = values.reverse().reduce((total, value, index) => total + value * (index % 2 === 0 ? 3 : 1), 0);
  return check === (10 - (sum % 10)) % 10;
}

/** Modules of an 8 or 13 digit code, and the indexes of the guard bars drawn longer. */
export function eanModules(digits: string): { modules: boolean[]; guards: number[] } {
  const modules: boolean[] = [];
  const guards: number[] = [];
  const draw = (pattern: string, isGuard = false) => {
    for (const bit of pattern) {
      if (isGuard && bit === '1') guards.push(modules.length);
      modules.push(bit === '1');
    }
  };
  const drawn = digits.length === 13 ? digits.slice(1) : digits;
  const leftSets = digits.length === 13 ? (LEFT_SETS_BY_FIRST_DIGIT[Number(digits[0])] ?? '') : EAN8_LEFT_SETS;
  const half = drawn.length / 2;

  draw(EDGE_GUARD, true);
  Array.from(drawn.slice(0, half), Number).forEach((digit, index) => draw((leftSets[index] === 'G' ? SET_G : SET_L)[digit] ?? ''));
  draw(CENTRE_GUARD, true);
  Array.from(drawn.slice(half), Number).forEach((digit) => draw(SET_R[digit] ?? ''));
  draw(EDGE_GUARD, true);
  return { modules, guards };
}
