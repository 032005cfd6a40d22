import { describe, expect, it } from 'vitest';
import { csvDialect, csvFile, guardCell, unguardCell, writeCsv } from './csv.ts';

describe('csv', () => {
  it.each([
    ['=SUM(A1)', "'=SUM(A1)"],
    ['@cmd', "'@cmd"],
    ['\tx', "'\tx"],
    ['-5', '-5'],
    ['+33 1 23 45', '+33 1 23 45'],
    ['-abc', "'-abc"],
    ['+cmd|x', "'+cmd|x"],
    ['Vélo', 'Vélo'],
    ['', ''],
  ])('guards %j', (cell, expected) => {
    expect(guardCell(cell)).toBe(expected);
    expect(unguardCell(guardCell(cell))).toBe(cell);
  });

  it.each([
    ['fr', ';', ','],
    ['de-DE', ';', ','],
    ['en-GB', ',', '.'],
  ])('reads the dialect of %s', (locale, separator, decimalMark) => {
    expect(csvDialect(locale)).toEqual({ separator, eol: '\r\n', decimalMark });
  });

  it('quotes what holds the separator, quotes or line ends, after guarding', () => {
    expect(writeCsv([['a;b', 'say "hi"', '=1;2'], ['x', 'l1\nl2', '-3']])).toBe('"a;b";"say ""hi""";"\'=1;2"\r\nx;"l1\nl2";-3');
    expect(writeCsv([['a']], { separator: ',', eol: '\r\n', decimalMark: '.' }, { trailingEol: true })).toBe('a\r\n');
    expect(csvFile('a').text.charCodeAt(0)).toBe(0xfeff);
  });
});
