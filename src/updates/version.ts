/**
 * Release version text: three dot-separated numbers with an optional "-N" build suffix
 * (1.114.0, 1.114.0-2). A suffixed version comes before the same version without one.
 */
const VERSION_FORM = /^\d+\.\d+\.\d+(?:-\d+)?$/;

export function isValidVersion(text: string): boolean {
  return VERSION_FORM.test(text);
}

// Lenient on purpose: comparison also orders what the host reports, valid or not; an absent
// or non-numeric part counts 0.
const numberOf = (part: string | undefined): number => {
  const value = Number(part);
  return part === undefined || part === '' || !Number.isFinite(value) ? 0 : value;
};

/** Negative when `a` is older than `b`, positive when newer, 0 when equal. */
export function compareVersions(a: string, b: string): number {
  const [aMain = '', aSuffix] = splitSuffix(a);
  const [bMain = '', bSuffix] = splitSuffix(b);
  const aParts = aMain.split('.');
  const bParts = bMain.split('.');
  for (let index = 0; index < 3; index += 1) {
    const difference = numberOf(aParts[index]) - numberOf(bParts[index]);
    if (difference !== 0) return Math.sign(difference);
  }
  if (aSuffix === undefined || bSuffix === undefined) {
    return aSuffix === bSuffix ? 0 : aSuffix === undefined ? 1 : -1;
  }
  return Math.sign(numberOf(aSuffix) - numberOf(bSuffix));
}

function splitSuffix(version: string): [string, string | undefined] {
  const at = version.indexOf('-');
  return at < 0 ? [version, undefined] : [version.slice(0, at), version.slice(at + 1)];
}

/** The label shops read: without the build suffix and a final ".0" (1.114.0-2 reads 1.114). */
export function shortVersionLabel(version: string): string {
  return version.replace(/-\d+$/, '').replace(/\.0$/, '');
}
