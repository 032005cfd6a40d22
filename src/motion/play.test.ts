import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { playEffect, playEffectReversed, playKeyframes } from './play';

// jsdom has no Web Animations: a small stand-in records what would play.
class FakeAnimation extends EventTarget {
  playState: 'running' | 'finished' | 'idle' = 'running';
  constructor(
    readonly keyframes: Keyframe[],
    readonly timing: KeyframeAnimationOptions,
  ) {
    super();
  }
  cancel() {
    if (this.playState !== 'running') return;
    this.playState = 'idle';
    this.dispatchEvent(new Event('cancel'));
  }
  finish() {
    this.playState = 'finished';
    this.dispatchEvent(new Event('finish'));
  }
}

function animatedElement() {
  const element = document.createElement('div');
  const played: FakeAnimation[] = [];
  element.animate = vi.fn((keyframes: Keyframe[], timing: KeyframeAnimationOptions) => {
    const animation = new FakeAnimation(keyframes, timing);
    played.push(animation);
    return animation as unknown as Animation;
  }) as unknown as Element['animate'];
  return { element, played, running: () => played.filter((a) => a.playState === 'running') };
}

function setReducedMotion(reduced: boolean) {
  window.matchMedia = vi.fn(() => ({ matches: reduced, addEventListener() {}, removeEventListener() {} })) as unknown as typeof window.matchMedia;
}

beforeEach(() => setReducedMotion(false));
afterEach(() => {
  // @ts-expect-error jsdom has no matchMedia of its own
  delete window.matchMedia;
});

describe('reduced motion', () => {
  it.each([
    ['rise', null],
    ['pop', null],
    ['fade', 100],
    ['flash', 100],
    ['fail', 100],
  ] as const)('plays %s in its reduced form (%s ms)', (name, duration) => {
    setReducedMotion(true);
    const { element, played } = animatedElement();
    const animation = playEffect(element, name);
    if (duration === null) {
      expect(animation).toBeNull();
      expect(played).toHaveLength(0);
    } else {
      expect(played.map((a) => a.timing.duration)).toEqual([duration]);
    }
  });

  it('plays no raw key frames', () => {
    setReducedMotion(true);
    const { element, played } = animatedElement();
    expect(playKeyframes(element, [{ opacity: 0 }, { opacity: 1 }], { duration: 50 })).toBeNull();
    expect(played).toHaveLength(0);
  });

  it('keeps a glow on until its last 100 ms', () => {
    setReducedMotion(true);
    const { element, played } = animatedElement();
    playEffect(element, 'glow', { length: 'short' });
    expect(played[0]!.keyframes.map((frame) => frame.offset)).toEqual([undefined, 0.75, undefined]);
  });
});

describe('full motion', () => {
  it('plays fade in 160 ms, 120 when fast, and staggers by step', () => {
    const { element, played } = animatedElement();
    playEffect(element, 'fade');
    playEffect(element, 'fade', { fast: true, step: 3 });
    expect(played.map((a) => [a.timing.duration, a.timing.delay])).toEqual([
      [160, 0],
      [120, 120],
    ]);
  });

  it('does nothing on an element that cannot animate', () => {
    expect(playEffect(document.createElement('div'), 'fade')).toBeNull();
  });
});

describe('cancel and layer rules', () => {
  it('leaves one shake running after two in a row', () => {
    const { element, running } = animatedElement();
    playEffect(element, 'shake');
    playEffect(element, 'shake');
    expect(running()).toHaveLength(1);
  });

  it('keeps running effects when played as a layer', () => {
    const { element, running } = animatedElement();
    playEffect(element, 'glow');
    playEffect(element, 'bump', { layer: true });
    expect(running()).toHaveLength(2);
  });

  it('runs every layer of an effect backwards and holds the end', () => {
    const { element, played } = animatedElement();
    playEffectReversed(element, 'rise');
    expect(played[0]!.timing).toMatchObject({ direction: 'reverse', fill: 'forwards' });
  });

  it.each(['collapse', 'fail', 'slideOut', 'tickOut'] as const)('always plays %s forwards', (name) => {
    const { element, played } = animatedElement();
    playEffectReversed(element, name);
    expect(played.length).toBeGreaterThan(0);
    expect(played.every((a) => a.timing.direction === undefined)).toBe(true);
  });
});

describe('clipping', () => {
  it('hides the overflow until the last clipping effect ends', () => {
    const { element, played } = animatedElement();
    element.style.overflow = 'auto';
    playEffect(element, 'expand');
    playEffect(element, 'collapse', { layer: true });
    expect(element.style.overflow).toBe('hidden');
    played[0]!.finish();
    expect(element.style.overflow).toBe('hidden');
    played[1]!.finish();
    expect(element.style.overflow).toBe('auto');
  });

  it('gives the overflow back when a clipping effect is cancelled by a new one', () => {
    const { element } = animatedElement();
    playEffect(element, 'expand');
    playEffect(element, 'fade');
    expect(element.style.overflow).toBe('');
  });
});
