import type { PriceRulebook } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { changeRefreshDelay, nextRefreshDelay, type LoadedRulebook } from './rulebook.ts';

const T = Date.parse('2026-06-15T10:00:00.000Z');
const at = (offsetMs: number) => new Date(T + offsetMs).toISOString();

function loaded(nextChangeInMs: number | null, serverAheadMs = 0): LoadedRulebook {
  const rulebook: PriceRulebook = {
    versions: [],
    references: [],
    business_day: '2026-06-15',
    server_time: at(serverAheadMs),
    next_change_at: nextChangeInMs === null ? null : at(nextChangeInMs),
  };
  return { rulebook, receivedAtMs: T };
}

describe('the change refresh', () => {
  it.each([
    ['in ten minutes on synchronised clocks', loaded(600_000), T, 601_000],
    ['when the service runs two minutes ahead', loaded(600_000, 120_000), T, 481_000],
    ['when the service runs two minutes behind', loaded(600_000, -120_000), T, 721_000],
    ['read five minutes after reception', loaded(600_000, 60_000), T + 300_000, 241_000],
    ['already passed: one second', loaded(-5_000), T, 1_000],
    ['just passed: one second', loaded(0), T + 900, 1_000],
    ['in three days: one day', loaded(3 * 86_400_000), T, 86_400_000],
    ['without a change: none', loaded(null), T, null],
  ])('%s', (_, book, now, delay) => {
    expect(changeRefreshDelay(book, now)).toBe(delay);
  });
});

describe('the next read', () => {
  it.each([
    ['fifteen minutes after the last answer', loaded(null), T, T + 60_000, 840_000],
    ['at once when the period has passed', loaded(null), T, T + 1_000_000, 0],
    ['at the change when it comes first', loaded(300_000), T, T, 301_000],
    ['at the period when the change is later', loaded(3_600_000), T, T, 900_000],
    ['on the period alone before any answer', null, T, T, 900_000],
  ])('%s', (_, book, settledAt, now, delay) => {
    expect(nextRefreshDelay(book, settledAt, now)).toBe(delay);
  });
});
