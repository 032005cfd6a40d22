// Code 128 in a single code set: C (two digits a symbol) for an even count of digits, else B
// for printable ASCII. A code with any other character cannot be drawn.

/** Bar and space widths of each symbol value, bar first; 104 and 105 start code sets B and C. */
const SYMBOL_WIDTHS = [
  '212222', '222122', '222221', '121223', '121322', '131222', '122213', '122312', '132212', '221213', // 0
  '221312', '231212', '112232', '122132', '122231', '113222', '123122', '123221', '223211', '221132', // 10
  '221231', '213212', '223112', '312131', '311222', '321122', '321221', '312212', '322112', '322211', // 20
  '212123', '212321', '232121', '111323', '131123', '131321', '112313', '132113', '132311', '211313', // 30
  '231113', '231311', '112133', '112331', '132131', '113123', '113321', '133121', '313121', '211331', // 40
  '231131', '213113', '213311', '213131', '311123', '311321', '331121', '312113', '312311', '332111', // 50
  '314111', '221411', '431111', '111224', '111422', '121124', '121421', '141122', '141221', '112214', // 60
  '112412', '122114', '122411', '142112', '142211', '241211', '221114', '413111', '241112', '134111', // 70
  '111242', '121142', '121241', '114212', '124112', '124211', '411212', '421112', '421211', '212141', // 80
  '214121', '412121', '111143', '111341', '131141', '114113', '114311', '411113', '411311', '113141', // 90
  '114131', '311141', '411131', '211412', '211214', '211232', // 100
];
const STOP_WIDTHS = '2331112';
const START_B = 104;
const START_C = 105;
const CHECK_MODULUS = 103;

const EVEN_DIGITS = /^(?:\d\d)+$/;
const PRINTABLE_ASCII = /^[\x20-\x7e]+$/;

/** Alternating bars and spaces, each as wide as its digit says. */
const modulesOfWidths = (widths: string): boolean[] => Array.from(widths).flatMap((width, index) => Array<boolean>(Number(width)).fill(index % 2 === 0));

function symbolValues(code: string): number[] | null {
  if (EVEN_DIGITS.test(code)) return [START_C, ...(code.match(/\d\d/g) ?? []).map(Number)];
  if (PRINTABLE_ASCII.test(code)) return [START_B, ...Array.from(code, (character) => character.charCodeAt(0) - 0x20)];
  return null;
}

/** The symbol's modules from start to stop, without quiet zones; null when the code cannot be drawn. */
export function code128Modules(code: string): boolean[] | null {
  const values = symbolValues(code);
  if (values === null) return null;
  // The start counts once, then each data symbol by its position.
  const check = values.reduce((sum, value, position) => sum + value * Math.max(1, position), 0) % CHECK_MODULUS;
  return [...values, check].flatMap((value) => modulesOfWidths(SYMBOL_WIDTHS[value] ?? '')).concat(modulesOfWidths(STOP_WIDTHS));
}
