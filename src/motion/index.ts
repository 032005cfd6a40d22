export { playEffect, playEffectReversed, playKeyframes } from './play';
export { prefersReducedMotion, useReducedMotion } from './reduced-motion';
export type { EffectName, EffectOptions } from './effects';
