import { expect, test } from 'vitest';
import { selectReleaseHistory } from './release-history';

const entry = (version: string) => ({ version, date: '2026-12-01', notes: `• Version ${version} : ok` });

test('keeps the versions after the running one up to the offered one, newest first', () => {
  const document = { versions: ['1.113.0', '1.115.0', '1.111.0', '1.114.0', '1.112.0'].map(entry) };
  expect(selectReleaseHistory(document, '1.112.0', '1.114.0').map((e) => e.version)).toEqual(['1.114.0', '1.113.0']);
  expect(selectReleaseHistory(document).map((e) => e.version)).toEqual(['1.115.0', '1.114.0', '1.113.0', '1.112.0', '1.111.0']);
});

test('drops the entries it cannot show and keeps string details', () => {
  const document = {
    versions: [
      { version: '1.114.0', date: '2026-12-01' },
      { ...entry('1.113.0'), details: 4 },
      { ...entry('1.112.0'), details: 'Plus de détails' },
      { ...entry('1.111.0'), version: 1111 },
      null,
      'text',
    ],
  };
  expect(selectReleaseHistory(document)).toEqual([{ ...entry('1.112.0'), details: 'Plus de détails' }]);
});

test.for([null, 'text', {}, { versions: {} }])('a document %j without a version list gives none', (document) => {
  expect(selectReleaseHistory(document)).toEqual([]);
});
