import { describe, expect, test } from 'vitest';
import type { AccountantSettings, StagedFile } from './accountant.api.ts';
import { fileSizeParts } from './accountant-file.ts';
import { sendPhase, type SendInputs } from './send-phase.ts';

const file: StagedFile = { id: 'st1', file_name: 'fec.txt', file_size: 10, delivery: 'attachment', compressed: false, link_expires_at: null };
const settings = (...undeliverable: boolean[]): AccountantSettings => ({
  addresses: undeliverable.map((flag, n) => ({ address: `c${n}@cabinet.fr`, undeliverable: flag })),
  software: null,
});

describe('the phase of a send is the first that applies', () => {
  test.each<[string, SendInputs, ReturnType<typeof sendPhase>]>([
    ['settings that failed, before a failed staging', { settings: 'failed', staged: 'failed' }, 'settings_failed'],
    ['no address, before a failed staging', { settings: settings(), staged: 'failed' }, 'no_address'],
    ['every address undeliverable, before a file still staging', { settings: settings(true, true), staged: 'pending' }, 'all_undeliverable'],
    ['a failed staging while the settings still load', { settings: 'loading', staged: 'failed' }, 'stage_failed'],
    ['a failed staging with addresses', { settings: settings(true, false), staged: 'failed' }, 'stage_failed'],
    ['settings still loading', { settings: 'loading', staged: file }, 'preparing'],
    ['a file still staging', { settings: settings(false), staged: 'pending' }, 'preparing'],
    ['one deliverable address and a staged file', { settings: settings(true, false), staged: file }, 'ready'],
  ])('%s', (_, inputs, phase) => {
    expect(sendPhase(inputs)).toBe(phase);
  });
});

test.each([
  [0, 0, 'B'],
  [999, 999, 'B'],
  [1000, 1, 'kB'],
  [1_250, 1.3, 'kB'],
  [999_949, 999.9, 'kB'],
  [999_960, 1, 'MB'],
  [2_450_000, 2.5, 'MB'],
])('%i bytes read as %d %s', (bytes, value, unit) => {
  expect(fileSizeParts(bytes)).toEqual({ value, unit });
});
