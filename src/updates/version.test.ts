import { describe, expect, test } from 'vitest';
import { compareVersions, isValidVersion, shortVersionLabel } from './version';

describe('version text', () => {
  test.for([
    ['1.114.0', true],
    ['1.114.0-2', true],
    ['10.0.12', true],
    ['1.2', false],
    ['1.2.3-', false],
    ['1.2.3-beta', false],
    ['v1.2.3', false],
    [' 1.2.3', false],
    ['1.2.3.4', false],
  ] as const)('%s valid: %s', ([text, valid]) => {
    expect(isValidVersion(text)).toBe(valid);
  });

  test.for([
    ['1.114.0-2', '1.114.0', -1],
    ['1.114.0-10', '1.114.0-9', 1],
    ['1.114.0-beta', '1.114.0-0', 0],
    ['1.114.0-beta', '1.114.0-1', -1],
    ['1.10.0', '1.9.0', 1],
    ['1.114', '1.114.0', 0],
    ['2.0.0', '1.999.999', 1],
    ['1.114.1', '1.114.1', 0],
  ] as const)('%s against %s is %i', ([a, b, expected]) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });

  test.for([
    ['1.114.0', '1.114'],
    ['1.114.0-2', '1.114'],
    ['1.114.3', '1.114.3'],
    ['1.114.3-1', '1.114.3'],
    ['2.0.0', '2.0'],
  ] as const)('%s reads %s', ([version, label]) => {
    expect(shortVersionLabel(version)).toBe(label);
  });
});
