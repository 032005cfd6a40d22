import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAddressSuggester, type SuggestionState } from './address-suggestions.ts';

const found = { label: '12 rue Mercière, 69002 Lyon', city: 'Lyon' };

describe('address suggestions', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function suggester(answer: () => Promise<{ available: boolean; suggestions: (typeof found)[] }>) {
    const fetch = vi.fn(answer);
    const states: SuggestionState['kind'][] = [];
    const control = createAddressSuggester(fetch, (state) => states.push(state.kind));
    return { fetch, states, control };
  }

  it('asks once typing has paused 400 ms, from 5 characters, in the interface language', async () => {
    const { fetch, states, control } = suggester(async () => ({ available: true, suggestions: [found] }));
    control.type('12 r', 'fr');
    control.type('12 ru', 'fr');
    await vi.advanceTimersByTimeAsync(399);
    control.type('12 rue', 'fr');
    await vi.advanceTimersByTimeAsync(399);
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(fetch).toHaveBeenCalledExactlyOnceWith('12 rue', 'fr');
    expect(states).toEqual(['idle', 'searching', 'done']);
  });

  it('keeps each answer and each failure: typed again, a text is not asked again', async () => {
    let fail = true;
    const { fetch, states, control } = suggester(async () => {
      if (fail) throw new Error('NETWORK');
      return { available: false, suggestions: [] };
    });
    control.type('12 rue Mercière', 'fr');
    await vi.advanceTimersByTimeAsync(400);
    fail = false;
    control.type('12 rue Merci', 'fr');
    await vi.advanceTimersByTimeAsync(400);
    control.type('12 rue Mercière', 'fr');
    await vi.advanceTimersByTimeAsync(400);
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(states).toEqual(['searching', 'unavailable', 'searching', 'unavailable', 'unavailable']);
    // Another language is another question.
    control.type('12 rue Mercière', 'en');
    await vi.advanceTimersByTimeAsync(400);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it('an answer that arrives after the text changed is kept but not shown', async () => {
    let release: (value: { available: boolean; suggestions: (typeof found)[] }) => void = () => {};
    const { states, control } = suggester(() => new Promise((resolve) => (release = resolve)));
    control.type('12 rue Mercière', 'fr');
    await vi.advanceTimersByTimeAsync(400);
    control.type('12', 'fr');
    release({ available: true, suggestions: [found] });
    await vi.advanceTimersByTimeAsync(0);
    expect(states).toEqual(['searching', 'idle']);
    control.type('12 rue Mercière', 'fr');
    expect(states.at(-1)).toBe('done');
  });
});
