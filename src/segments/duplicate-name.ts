import { SEGMENT_NAME_MAX } from '@tarvo/caisse-core';

/** The suffix of the n-th copy: n = 1 is the plain " (copie)", the next ones are numbered. */
export type CopySuffix = (n: number) => string;

/** `name` with the suffix, the name cut so that the whole stays within the limit. */
function withSuffix(name: string, suffix: string): string {
  const room = SEGMENT_NAME_MAX - suffix.length - 1;
  return `${[...name].slice(0, room).join('').trimEnd()} ${suffix}`;
}

/**
 * The name of a duplicate: the first copy suffix (plain, then numbered from 2) whose whole name
 * no segment has yet, compared whatever the case.
 */
export function duplicateName(name: string, taken: readonly string[], suffix: CopySuffix): string {
  const used = new Set(taken.map((other) => other.toLocaleLowerCase()));
  for (let n = 1; ; n += 1) {
    const candidate = withSuffix(name.trim(), suffix(n));
    if (!used.has(candidate.toLocaleLowerCase())) return candidate;
  }
}
