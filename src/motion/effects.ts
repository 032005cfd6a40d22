import { colors, motion } from '../theme';

/** One animation of an effect; most effects have one, `fail` has two. */
export interface EffectLayer {
  keyframes: Keyframe[];
  timing: KeyframeAnimationOptions;
}

export interface EffectOptions {
  /** Position in a staggered group: delays by step × 40 ms. */
  step?: number;
  /** `fade` only: the shorter timing. */
  fast?: boolean;
  /** `shake` only: the wider, longer shake. */
  strong?: boolean;
  /** `flash` and `glow`: the colour (brand green and mint by default). */
  color?: string;
  /** `glow` only. */
  length?: 'short' | 'normal' | 'long';
  /** `tickIn`, `tickOut`: which way the text moves. */
  direction?: 'up' | 'down';
  /** `countdown` only: how long it runs. */
  durationMs?: number;
  /** Plays beside the effects already running on the element instead of cancelling them. */
  layer?: boolean;
}

interface Effect {
  full: (element: Element, options: EffectOptions) => EffectLayer[];
  /** The form played under reduced motion; none means the effect does nothing then. */
  reduced?: (element: Element, options: EffectOptions) => EffectLayer[];
  /** Clips the element's content while it runs. */
  clips?: boolean;
  /** Always plays forwards, even when asked to reverse: these effects end by leaving. */
  forwardOnly?: boolean;
}

const GLOW_DURATION = { short: 400, normal: 900, long: 1500 } as const;
const SPRING = 'cubic-bezier(0.34, 1.3, 0.64, 1)';
const stepDelay = (options: EffectOptions) => (options.step ?? 0) * 40;
const one = (keyframes: Keyframe[], timing: KeyframeAnimationOptions): EffectLayer[] => [{ keyframes, timing }];

function shakeFrames(distance: number): Keyframe[] {
  return [0, -distance, distance, -distance, distance, 0].map((x) => ({ transform: `translateX(${x}px)` }));
}

/** Heights, paddings and margins from nothing to the element's natural size. */
function openingFrames(element: Element): Keyframe[] {
  const style = getComputedStyle(element);
  const closed = { height: '0px', paddingTop: '0px', paddingBottom: '0px', marginTop: '0px', marginBottom: '0px' };
  const open = {
    height: `${element.scrollHeight}px`,
    paddingTop: style.paddingTop,
    paddingBottom: style.paddingBottom,
    marginTop: style.marginTop,
    marginBottom: style.marginBottom,
  };
  return [closed, open];
}

const fadeOut = (duration: number) => one([{ opacity: 1 }, { opacity: 0 }], { duration, fill: 'forwards' });

export const EFFECTS = {
  fade: {
    full: (_element, options) =>
      one([{ opacity: 0 }, { opacity: 1 }], {
        duration: options.fast ? motion.duration.fast : motion.duration.base,
        easing: motion.curve.standard,
        delay: stepDelay(options),
        fill: 'backwards',
      }),
    reduced: () => one([{ opacity: 0 }, { opacity: 1 }], { duration: 100 }),
  },
  rise: {
    full: (_element, options) =>
      one(
        [
          { opacity: 0, transform: 'translateY(8px)' },
          { opacity: 1, transform: 'translateY(0)' },
        ],
        { duration: motion.duration.emphasis, easing: motion.curve.enter, delay: stepDelay(options), fill: 'backwards' },
      ),
  },
  pop: {
    full: () =>
      one([{ transform: 'scale(0.5)' }, { transform: 'scale(1.15)', offset: 0.6 }, { transform: 'scale(1)' }], {
        duration: 180,
        easing: SPRING,
      }),
  },
  shake: {
    full: (_element, options) =>
      one(shakeFrames(options.strong ? 6 : 4), { duration: options.strong ? 240 : 180, easing: 'linear' }),
  },
  flash: {
    full: (_element, options) => {
      const color = options.color ?? colors.brand[800];
      return one([{ boxShadow: `0 0 0 0 ${color}` }, { boxShadow: '0 0 0 6px transparent' }], {
        duration: 300,
        easing: motion.curve.enter,
      });
    },
    reduced: (_element, options) => {
      const color = options.color ?? colors.brand[800];
      return one([{ boxShadow: `0 0 0 2px ${color}` }, { boxShadow: '0 0 0 2px transparent' }], { duration: 100 });
    },
  },
  glow: {
    full: (_element, options) =>
      one([{ backgroundColor: options.color ?? colors.mint }, { backgroundColor: 'transparent' }], {
        duration: GLOW_DURATION[options.length ?? 'normal'],
      }),
    reduced: (_element, options) => {
      const color = options.color ?? colors.mint;
      const duration = GLOW_DURATION[options.length ?? 'normal'];
      return one(
        [{ backgroundColor: color }, { backgroundColor: color, offset: (duration - 100) / duration }, { backgroundColor: 'transparent' }],
        { duration },
      );
    },
  },
  bump: {
    full: () => one([{ transform: 'scale(1)' }, { transform: 'scale(1.15)' }, { transform: 'scale(1)' }], { duration: 160 }),
  },
  pulse: {
    full: () => one([{ opacity: 1 }, { opacity: 0.55 }, { opacity: 1 }], { duration: 240 }),
  },
  expand: {
    clips: true,
    full: (element) => one(openingFrames(element), { duration: motion.duration.base, easing: motion.curve.enter }),
  },
  collapse: {
    clips: true,
    forwardOnly: true,
    full: (element) =>
      one(openingFrames(element).reverse(), { duration: motion.duration.base, easing: motion.curve.exit, fill: 'forwards' }),
  },
  fail: {
    forwardOnly: true,
    full: () => [
      { keyframes: shakeFrames(4), timing: { duration: 240, easing: 'linear' } },
      ...fadeOut(240),
    ],
    reduced: () => fadeOut(100),
  },
  slideIn: {
    full: () =>
      one(
        [
          { opacity: 0, transform: 'translateX(30px)' },
          { opacity: 1, transform: 'translateX(0)' },
        ],
        { duration: motion.duration.panel, easing: motion.curve.enter },
      ),
  },
  slideOut: {
    forwardOnly: true,
    full: (element) =>
      one(
        [
          { opacity: 1, transform: 'translateX(0)' },
          { opacity: 0.35, transform: `translateX(${element.getBoundingClientRect().width + 40}px)` },
        ],
        { duration: motion.duration.emphasis, easing: motion.curve.exit, fill: 'forwards' },
      ),
  },
  tickIn: {
    full: (_element, options) =>
      one(
        [
          { opacity: 0, transform: `translateY(${options.direction === 'down' ? -8 : 8}px)` },
          { opacity: 1, transform: 'translateY(0)' },
        ],
        { duration: motion.duration.fast, easing: motion.curve.enter },
      ),
  },
  tickOut: {
    forwardOnly: true,
    full: (_element, options) =>
      one(
        [
          { opacity: 1, transform: 'translateY(0)' },
          { opacity: 0, transform: `translateY(${options.direction === 'down' ? 8 : -8}px)` },
        ],
        { duration: motion.duration.fast, easing: motion.curve.exit, fill: 'forwards' },
      ),
  },
  grow: {
    full: (_element, options) =>
      one([{ transform: 'scaleY(0)' }, { transform: 'scaleY(1)' }], {
        duration: motion.duration.panel,
        easing: motion.curve.enter,
        delay: stepDelay(options),
        fill: 'backwards',
      }),
  },
  trace: {
    full: (element) => {
      const length = element instanceof SVGGeometryElement ? element.getTotalLength() : 1;
      return one(
        [
          { strokeDasharray: `${length}`, strokeDashoffset: `${length}`, opacity: 1 },
          { strokeDasharray: `${length}`, strokeDashoffset: '0', opacity: 1, offset: 0.7 },
          { strokeDasharray: `${length}`, strokeDashoffset: '0', opacity: 0 },
        ],
        { duration: 1200, easing: 'ease-in-out' },
      );
    },
  },
  countdown: {
    full: (_element, options) =>
      one([{ transform: 'scaleX(1)' }, { transform: 'scaleX(0)' }], { duration: options.durationMs ?? 0, easing: 'linear' }),
  },
} satisfies Record<string, Effect>;

export type EffectName = keyof typeof EFFECTS;
export type { Effect };
