import { describe, expect, it } from 'vitest';
import { customerListQuery, isEmptyCsvExport } from './listQuery.ts';

describe('customer files', () => {
  const header = '\uFEFFfirstName;lastName\r\n';
  it.each([
    ['a header alone', header, header.length, true],
    ['a header and blank lines', `${header}\r\n\r\n`, 30, true],
    ['a header and one row', `${header}Anna;Zed\r\n`, 40, false],
    ['a header alone but larger than 4096 bytes', header, 4097, false],
    ['a header alone at exactly 4096 bytes', header, 4096, true],
  ])('%s counts as empty: %s', (_case, text, bytes, empty) => expect(isEmptyCsvExport(text, bytes)).toBe(empty));
});

describe('the list query', () => {
  it('defaults to the first 100 by name, and reads numbers from the address', () => {
    expect(customerListQuery.parse({})).toEqual({ limit: 100, offset: 0, sort: 'name', order: 'asc' });
    expect(customerListQuery.parse({ limit: '20', offset: '40', sort: 'activity', order: 'desc' })).toMatchObject({ limit: 20, offset: 40 });
  });
});
