import { describe, expect, it } from 'vitest';
import { printerTestPage, codePageProbePage } from './testPages.ts';

describe('printer test page', () => {
  it('fills one line of the paper with each rule and the ruler', () => {
    const rule = { kind: 'text', text: '='.repeat(32), emphasis: 'normal' };
    expect(printerTestPage(32)).toEqual([
      rule,
      { kind: 'text', text: 'TEST', emphasis: 'double' },
      rule,
      { kind: 'text', text: '12345678901234567890123456789012', emphasis: 'normal' },
      { kind: 'text', text: '32 cols', emphasis: 'normal' },
      { kind: 'text', text: 'àâäçéèêëîïôöùûüÿ ÀÉÈÇ', emphasis: 'normal' },
      { kind: 'text', text: '€ £ × ° ½ « » œ ß ñ', emphasis: 'normal' },
      { kind: 'text', text: 'Normal', emphasis: 'normal' },
      { kind: 'text', text: 'Gras', emphasis: 'bold' },
      { kind: 'barcode', value: 'TEST-0123456789', caption: 'TEST-0123456789' },
      rule,
    ]);
  });

  it.each([48, 42])('has a ruler of exactly %i characters', (columns) => {
    expect(printerTestPage(columns)[3]).toMatchObject({ text: '1234567890'.repeat(5).slice(0, columns) });
  });
});

describe('code page probe', () => {
  const SAMPLE = [0x82, 0x85, 0x87, 0x88, 0x93, 0xd5];
  const probeLine = (table: number, digits: string) => [27, 64, 28, 46, 27, 116, table, 27, 77, 0, ...Array.from(digits, (digit) => digit.charCodeAt(0)), 32, ...SAMPLE, 10];
  const LINE = 20;

  it.each([
    [0, '00'],
    [19, '19'],
    [47, '47'],
  ])('resets the printer and selects table %i on its own line', (table, digits) => {
    const bytes = Array.from(codePageProbePage(true));
    expect(bytes.slice(table * LINE, (table + 1) * LINE)).toEqual(probeLine(table, digits));
  });

  it.each([
    [true, [27, 64, 10, 10, 10, 10, 29, 86, 66, 0]],
    [false, [27, 64, 10, 10, 10, 10]],
  ])('ends 48 lines with a reset and a feed (cut %s)', (cut, ending) => {
    const bytes = Array.from(codePageProbePage(cut));
    expect(bytes).toHaveLength(48 * LINE + ending.length);
    expect(bytes.slice(48 * LINE)).toEqual(ending);
  });
});
