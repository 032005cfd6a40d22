import { expect, test } from 'vitest';
import { isEmailAddress } from './emailAddress.ts';

test.each([
  ['ana@velo.fr', true],
  ['  ana@velo.fr ', true],
  ['ana@', false],
  ['ana velo@x.fr', false],
  ['', false],
])('%j is an e-mail address: %s', (text, expected) => expect(isEmailAddress(text)).toBe(expected));
