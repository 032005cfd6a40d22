import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { emailMuteList } from './mute-list.ts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('mutes a document until its expiry, per kind and id, and never an unnamed one', () => {
  emailMuteList.mute({ kind: 'invoice', id: 'F-1' }, 1000);
  expect([emailMuteList.isMuted('invoice', 'F-1'), emailMuteList.isMuted('quote', 'F-1'), emailMuteList.isMuted('invoice', '')]).toEqual([true, false, false]);
  vi.advanceTimersByTime(999);
  expect(emailMuteList.isMuted('invoice', 'F-1')).toBe(true);
  vi.advanceTimersByTime(1);
  expect(emailMuteList.isMuted('invoice', 'F-1')).toBe(false);

  emailMuteList.mute({ kind: 'invoice', id: 'F-1' }, 60_000);
  emailMuteList.unmute({ kind: 'invoice', id: 'F-1' });
  expect(emailMuteList.isMuted('invoice', 'F-1')).toBe(false);
});
