import { EFFECTS, type Effect, type EffectLayer, type EffectName, type EffectOptions } from './effects';
import { prefersReducedMotion } from './reduced-motion';

interface Running {
  animations: Set<Animation>;
  clips: number;
  overflow: string;
}

const running = new WeakMap<Element, Running>();

function stateOf(element: Element): Running {
  let state = running.get(element);
  if (!state) {
    state = { animations: new Set(), clips: 0, overflow: '' };
    running.set(element, state);
  }
  return state;
}

function canAnimate(element: Element): boolean {
  return typeof element.animate === 'function';
}

/** Hides the element's overflow while clipping effects run, and gives it back after the last. */
function clip(element: Element, state: Running): () => void {
  const style = (element as HTMLElement).style;
  if (state.clips === 0) {
    state.overflow = style.overflow;
    style.overflow = 'hidden';
  }
  state.clips += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    state.clips -= 1;
    if (state.clips === 0) style.overflow = state.overflow;
  };
}

function start(element: Element, layers: EffectLayer[], options: { layer?: boolean; clips?: boolean; reverse?: boolean }): Animation | null {
  if (layers.length === 0) return null;
  const state = stateOf(element);
  if (!options.layer) {
    for (const animation of [...state.animations]) animation.cancel();
  }
  const release = options.clips ? clip(element, state) : () => {};
  const animations = layers.map(({ keyframes, timing }) => {
    const animation = element.animate(keyframes, options.reverse ? { ...timing, direction: 'reverse', fill: 'forwards' } : timing);
    state.animations.add(animation);
    return animation;
  });
  let ended = 0;
  for (const animation of animations) {
    const end = () => {
      state.animations.delete(animation);
      ended += 1;
      if (ended === animations.length) release();
    };
    animation.addEventListener('finish', end, { once: true });
    animation.addEventListener('cancel', end, { once: true });
  }
  return animations[0]!;
}

function layersOf(effect: Effect, element: Element, options: EffectOptions): EffectLayer[] | null {
  const form = prefersReducedMotion() ? effect.reduced : effect.full;
  return form ? form(element, options) : null;
}

/**
 * Plays an effect on an element and returns its (first) animation; nothing when the element
 * cannot animate or the effect has no reduced form while motion is reduced.
 */
export function playEffect(element: Element, name: EffectName, options: EffectOptions = {}): Animation | null {
  if (!canAnimate(element)) return null;
  const effect: Effect = EFFECTS[name];
  const layers = layersOf(effect, element, options);
  return layers ? start(element, layers, { layer: options.layer, clips: effect.clips }) : null;
}

/** Plays an effect backwards and holds its end; effects that leave always play forwards. */
export function playEffectReversed(element: Element, name: EffectName, options: EffectOptions = {}): Animation | null {
  if (!canAnimate(element)) return null;
  const effect: Effect = EFFECTS[name];
  const layers = layersOf(effect, element, options);
  return layers ? start(element, layers, { layer: options.layer, clips: effect.clips, reverse: !effect.forwardOnly }) : null;
}

/** Plays raw key frames, only when animations are possible and motion is not reduced. */
export function playKeyframes(element: Element, keyframes: Keyframe[], timing: KeyframeAnimationOptions & { layer?: boolean }): Animation | null {
  if (!canAnimate(element) || prefersReducedMotion()) return null;
  const { layer, ...rest } = timing;
  return start(element, [{ keyframes, timing: rest }], { layer });
}
