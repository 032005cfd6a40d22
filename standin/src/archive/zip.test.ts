import { expect, test } from 'vitest';
import { readZip } from '../testing/zip-reader.ts';
import { zipFiles } from './zip.ts';

const files = [
  { name: 'journal/écritures.json', data: Buffer.from('[{"sequence_number":1}]') },
  { name: 'vide.txt', data: Buffer.alloc(0) },
  { name: 'manifest.json', data: Buffer.from('{"files":[]}'.repeat(50)) },
];

test.each([
  ['stored', {}, 0],
  ['deflated', { deflate: true }, 8],
])('a %s ZIP holds every entry in order, byte for byte, under its UTF-8 name', (_kind, options, method) => {
  const zip = zipFiles(files, new Date('2026-12-14T10:31:07Z'), options);
  expect(readZip(zip)).toEqual(files.map((file) => ({ ...file, method })));
  // Stored entries lie in the file as they are.
  if (method === 0) for (const file of files) expect(zip.includes(file.data)).toBe(true);
});
