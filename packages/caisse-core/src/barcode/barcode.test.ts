import { describe, expect, it } from 'vitest';
import { encodeBarcode } from './barcode.ts';

// Expected symbols are written out from the symbology tables, not derived by the encoder.
const bits = (symbol: { modules: readonly boolean[] } | null) => symbol?.modules.map((bar) => (bar ? '1' : '0')).join('');
const pattern = (groups: string) => groups.replaceAll(' ', '');
/** Code 128 symbols as their bar and space widths, bar first. */
const fromWidths = (symbols: string) =>
  Array.from(symbols.replaceAll(' ', ''), (width, index) => (index % 2 === 0 ? '1' : '0').repeat(Number(width))).join('');

describe('EAN', () => {
  it('draws 4006381333931 with the parity of its first digit (L G L L G G)', () => {
    const symbol = encodeBarcode('4006381333931');
    expect(symbol).toMatchObject({ symbology: 'ean13', quietLeft: 11, quietRight: 7, text: '4 006381 333931', guards: [0, 2, 46, 48, 92, 94] });
    expect(bits(symbol)).toBe(
      pattern('101 0001101 0100111 0101111 0111101 0001001 0110011 01010 1000010 1000010 1000010 1110100 1000010 1100110 101'),
    );
  });

  it('draws a 12-digit UPC code as EAN-13 behind a 0, its own digits grouped under the bars', () => {
    const symbol = encodeBarcode('036000291452');
    expect(symbol).toMatchObject({ symbology: 'ean13', text: '0 36000 29145 2' });
    expect(bits(symbol)).toBe(
      pattern('101 0001101 0111101 0101111 0001101 0001101 0001101 01010 1101100 1110100 1100110 1011100 1001110 1101100 101'),
    );
  });

  it('draws an 8-digit code as EAN-8', () => {
    const symbol = encodeBarcode('96385074');
    expect(symbol).toMatchObject({ symbology: 'ean8', quietLeft: 7, quietRight: 7, text: '9638 5074', guards: [0, 2, 32, 34, 64, 66] });
    expect(bits(symbol)).toBe(pattern('101 0001011 0101111 0111101 0110111 01010 1001110 1110010 1000100 1011100 101'));
  });

  it('draws a 14-digit code with a leading 0 as its 13-digit form', () => {
    expect(encodeBarcode(' 04006381333931 ')).toMatchObject({ symbology: 'ean13', text: '4 006381 333931' });
  });
});

describe('Code 128', () => {
  const START_B = '211214';
  const START_C = '211232';
  const STOP = '2331112';

  it.each([
    // 104 + 33 + 2×34 + 3×13 + 4×17 + 5×18 = 402 ≡ 93 (mod 103)
    ['letters, a dash and digits in set B', 'AB-12', `${START_B} 111323 131123 122132 123221 223211 111341 ${STOP}`],
    // 105 + 12 + 2×34 + 3×56 = 353 ≡ 44
    ['six digits in set C', '123456', `${START_C} 112232 131123 331121 132131 ${STOP}`],
    // 104 + 16 + 2×17 + 3×18 + 4×19 + 5×20 = 384 ≡ 75
    ['an odd count of digits in set B', '01234', `${START_B} 123122 123221 223211 221132 221231 241211 ${STOP}`],
    // 104 + 91 + 2×94 = 383 ≡ 74
    ['braces and tildes as plain set B symbols', '{~', `${START_B} 412121 131141 142211 ${STOP}`],
  ])('draws %s', (_, code, widths) => {
    const symbol = encodeBarcode(code);
    expect(symbol).toMatchObject({ symbology: 'code128', quietLeft: 10, quietRight: 10, text: code });
    expect(symbol?.guards).toBeUndefined();
    expect(bits(symbol)).toBe(fromWidths(widths));
  });

  it.each([
    ['a 13-digit code with a wrong check digit', '4006381333932', START_B],
    ['an 8-digit code with a wrong check digit', '96385075', START_C],
    ['a 14-digit code not starting with 0', '14006381333938', START_C],
  ])('takes %s', (_, code, start) => {
    const symbol = encodeBarcode(code);
    expect(symbol?.symbology).toBe('code128');
    expect(bits(symbol)?.slice(0, 11)).toBe(fromWidths(start));
  });

  it.each([
    ['an accented letter', 'CAFÉ-12'],
    ['a control character', 'AB\t12'],
    ['an empty code', '   '],
  ])('cannot draw %s', (_, code) => {
    expect(encodeBarcode(code)).toBeNull();
  });
});
