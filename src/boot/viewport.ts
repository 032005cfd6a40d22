const ANDROID_MIN_WIDTH = 1280;

/**
 * The viewport directives for a small Android screen: laid out 1280 wide and scaled to fit,
 * other directives kept. Nothing to change on screens at least 1280 wide.
 */
export function androidViewport(content: string, largerDimension: number): string | null {
  if (largerDimension >= ANDROID_MIN_WIDTH) return null;
  const scale = (largerDimension / ANDROID_MIN_WIDTH).toFixed(4);
  const replaced = new Set(['width', 'initial-scale', 'minimum-scale', 'maximum-scale']);
  const kept = content
    .split(',')
    .map((directive) => directive.trim())
    .filter((directive) => directive && !replaced.has(directive.split('=')[0]!.trim().toLowerCase()));
  return [`width=${ANDROID_MIN_WIDTH}`, `initial-scale=${scale}`, `minimum-scale=${scale}`, `maximum-scale=${scale}`, ...kept].join(', ');
}
