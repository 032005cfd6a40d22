import { describe, expect, it } from 'vitest';
import { csvAmount, csvDialect, csvFile, csvNumber, guardCell, unguardCell, writeCsv } from './csv.ts';

describe('csv', () => {
  it.each([
    ['=SUM(A1)', "'=SUM(A1)"],
    ['@cmd', "'@cmd"],
    ['\tx', "'\tx"],
    ['-5', '-5'],
    ['+33 1 23 45', '+33 1 23 45'],
    ['+33 6 12', '+33 6 12'],
    ['-12,50', '-12,50'],
    ['\rx', "'\rx"],
    ['-1+2', "'-1+2"],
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

  it.each([
    ['fr', '-1234,50', '12,35', '1234;-12,50;0,5'],
    ['en-GB', '-1234.50', '12.35', '1234,-12.50,0.5'],
  ])('writes amounts and numbers in the %s dialect', (locale, amount, number, line) => {
    const dialect = csvDialect(locale);
    expect(csvAmount(-123450, 'EUR', dialect)).toBe(amount);
    expect(csvNumber(12.345, dialect)).toBe(number);
    expect(writeCsv([[csvAmount(123400, 'XOF', dialect), csvAmount(-1250, 'EUR', dialect), csvNumber(0.5, dialect)]], dialect)).toBe(line);
    expect(csvNumber(-0.004, dialect)).toBe('0');
  });

  it('quotes what holds the separator, quotes or line ends, after guarding', () => {
    expect(writeCsv([['a;b', 'say "hi"', '=1;2'], ['x', 'l1\nl2', '-3']])).toBe('"a;b";"say ""hi""";"\'=1;2"\r\nx;"l1\nl2";-3');
    expect(writeCsv([['a']], { separator: ',', eol: '\r\n', decimalMark: '.' }, { trailingEol: true })).toBe('a\r\n');
    expect(csvFile('a').text.charCodeAt(0)).toBe(0xfeff);
  });
});
