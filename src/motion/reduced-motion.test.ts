import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { prefersReducedMotion, useReducedMotion } from './reduced-motion';

afterEach(() => {
  // @ts-expect-error jsdom has no matchMedia of its own
  delete window.matchMedia;
});

describe('reduced motion value', () => {
  it('is false where the media query is unavailable', () => {
    expect(prefersReducedMotion()).toBe(false);
  });

  it('follows the system setting as it changes', () => {
    const query = Object.assign(new EventTarget(), { matches: false });
    window.matchMedia = (() => query) as unknown as typeof window.matchMedia;
    const { result } = renderHook(() => useReducedMotion());
    expect(result.current).toBe(false);
    act(() => {
      query.matches = true;
      query.dispatchEvent(new Event('change'));
    });
    expect(result.current).toBe(true);
  });
});
