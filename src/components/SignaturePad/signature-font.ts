/**
 * The handwriting face typed signatures are drawn with, loaded on demand for the characters of
 * a name. The face covers Latin and extended Latin only; other names must be drawn by hand.
 */
export const SIGNATURE_FONT_FAMILY = 'Dancing Script';
export const SIGNATURE_FONT_WEIGHT = '500';

export type TypedStatus = 'unsupported' | 'loading' | 'ready' | 'failed';

/** Code points the face has glyphs for, as inclusive ranges. */
const COVERED: readonly (readonly [number, number])[] = [
  [32, 126],
  [160, 382],
  [536, 539],
  [700, 700],
  [7838, 7838],
  [8217, 8217],
];

/** The face's two files, each with the characters it holds. */
const FILES = [
  { file: 'dancing-script-latin-500.woff2', ranges: [[0, 255], [8217, 8217]] },
  { file: 'dancing-script-latin-ext-500.woff2', ranges: [[256, 382], [536, 539], [700, 700], [7838, 7838]] },
] as const;

const inRanges = (ranges: readonly (readonly [number, number])[], code: number) => ranges.some(([low, high]) => code >= low && code <= high);
const codePoints = (text: string) => [...text].map((character) => character.codePointAt(0)!);

/** The name as it is drawn: composed characters, white space runs made one space, trimmed. */
export function normaliseTypedName(name: string): string {
  return name.normalize('NFC').replace(/\s+/gu, ' ').trim();
}

export function canTypeName(name: string): boolean {
  const normalised = normaliseTypedName(name);
  return normalised !== '' && codePoints(normalised).every((code) => inRanges(COVERED, code));
}

let faces: FontFace[] | null | undefined;
const listeners = new Set<() => void>();

/** The face's files registered with the document once, unloaded until a name needs them. */
function registeredFaces(): FontFace[] | null {
  if (faces !== undefined) return faces;
  try {
    faces = FILES.map(({ file, ranges }) => {
      const unicodeRange = ranges.map(([low, high]) => `U+${low.toString(16)}-${high.toString(16)}`).join(', ');
      const face = new FontFace(SIGNATURE_FONT_FAMILY, `url(/fonts/${file}) format('woff2')`, { weight: SIGNATURE_FONT_WEIGHT, unicodeRange });
      document.fonts.add(face);
      return face;
    });
  } catch {
    // No font loading in this page: typed signatures are unavailable.
    faces = null;
  }
  return faces;
}

function facesFor(name: string): FontFace[] | null {
  const all = registeredFaces();
  if (!all) return null;
  const codes = codePoints(normaliseTypedName(name));
  return all.filter((_, index) => codes.some((code) => inRanges(FILES[index]!.ranges, code)));
}

function startLoading(face: FontFace): void {
  if (face.status !== 'unloaded') return;
  face.load().then(
    () => listeners.forEach((listener) => listener()),
    () => listeners.forEach((listener) => listener()),
  );
}

/** Whether `name` can be drawn in the face now; asks for the files it needs while `loading`. */
export function typedStatus(name: string): TypedStatus {
  if (!canTypeName(name)) return 'unsupported';
  const needed = facesFor(name);
  if (!needed) return 'failed';
  if (needed.some((face) => face.status === 'error')) return 'failed';
  if (needed.every((face) => face.status === 'loaded')) return 'ready';
  needed.forEach(startLoading);
  return 'loading';
}

/** Called whenever a file of the face finishes loading or fails, so `typedStatus` may have changed. */
export function subscribeTypedStatus(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Loads what `name` needs; rejects with `SIGNATURE_FONT_FAILED` when it cannot be drawn. */
export async function loadTypedFont(name: string): Promise<void> {
  const needed = canTypeName(name) ? facesFor(name) : null;
  if (!needed) throw new Error('SIGNATURE_FONT_FAILED');
  try {
    needed.forEach(startLoading);
    await Promise.all(needed.map((face) => face.loaded));
  } catch {
    throw new Error('SIGNATURE_FONT_FAILED');
  }
}

/** A canvas or style font for the face at `sizePx`. */
export function signatureFont(sizePx: number): string {
  return `${SIGNATURE_FONT_WEIGHT} ${sizePx}px "${SIGNATURE_FONT_FAMILY}"`;
}
