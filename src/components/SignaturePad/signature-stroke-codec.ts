import { GRID_MAX, MAX_ASPECT, MAX_POINTS, MAX_STROKES, MIN_ASPECT, type SignatureDrawing, type SignaturePoint } from './signature-drawing';

/**
 * The text form a drawn signature travels in: each stroke one string of numbers in 64 digits,
 * 5 bits a digit, lowest first, a digit of 32 or more meaning "more follow"; the first point
 * absolute, each later one as zig-zagged changes, which keeps a neighbour to one digit a side.
 */
export interface EncodedDrawing {
  aspect: number;
  strokes: string[];
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const DIGIT_VALUE = new Map([...ALPHABET].map((digit, value) => [digit, value]));
const GROUP = 32;
/** 3 digits hold 15 bits, beyond every zig-zagged change of the 1024-step grid. */
const MAX_DIGITS = 3;

const zigzag = (n: number) => (n >= 0 ? 2 * n : -2 * n - 1);
const unzigzag = (m: number) => (m % 2 === 0 ? m / 2 : -(m + 1) / 2);

function encodeNumber(n: number): string {
  let out = '';
  let rest = n;
  do {
    let digit = rest % GROUP;
    rest = Math.floor(rest / GROUP);
    if (rest > 0) digit += GROUP;
    out += ALPHABET[digit];
  } while (rest > 0);
  return out;
}

function encodeStroke(stroke: readonly SignaturePoint[]): string {
  return stroke
    .map((point, index) => {
      const previous = stroke[index - 1];
      if (!previous) return encodeNumber(point.x) + encodeNumber(point.y);
      return encodeNumber(zigzag(point.x - previous.x)) + encodeNumber(zigzag(point.y - previous.y));
    })
    .join('');
}

export function encodeDrawing(drawing: SignatureDrawing): EncodedDrawing {
  return { aspect: drawing.aspect, strokes: drawing.strokes.map(encodeStroke) };
}

/** The numbers of one stroke string, or null for a foreign digit, a fourth digit or a cut-off number. */
function decodeNumbers(text: string): number[] | null {
  const numbers: number[] = [];
  let value = 0;
  let digits = 0;
  for (const character of text) {
    const digit = DIGIT_VALUE.get(character);
    if (digit === undefined || digits === MAX_DIGITS) return null;
    value += (digit % GROUP) * GROUP ** digits;
    digits += 1;
    if (digit < GROUP) {
      numbers.push(value);
      value = 0;
      digits = 0;
    }
  }
  return digits === 0 ? numbers : null;
}

const onGrid = (n: number) => n >= 0 && n <= GRID_MAX;

function decodeStroke(text: string): SignaturePoint[] | null {
  const numbers = decodeNumbers(text);
  if (!numbers || numbers.length === 0 || numbers.length % 2 !== 0) return null;
  const points: SignaturePoint[] = [];
  for (let i = 0; i < numbers.length; i += 2) {
    const previous = points.at(-1);
    const [a, b] = [numbers[i]!, numbers[i + 1]!];
    const point = previous ? { x: previous.x + unzigzag(a), y: previous.y + unzigzag(b) } : { x: a, y: b };
    if (!onGrid(point.x) || !onGrid(point.y)) return null;
    points.push(point);
  }
  return points;
}

/** The drawing a display sent, or null when anything in it is out of form or out of bounds. */
export function decodeDrawing(value: unknown): SignatureDrawing | null {
  if (typeof value !== 'object' || value === null) return null;
  const { aspect, strokes } = value as Partial<Record<keyof EncodedDrawing, unknown>>;
  if (typeof aspect !== 'number' || !Number.isFinite(aspect) || aspect < MIN_ASPECT || aspect > MAX_ASPECT) return null;
  if (!Array.isArray(strokes) || strokes.length < 1 || strokes.length > MAX_STROKES) return null;
  const decoded: SignaturePoint[][] = [];
  let points = 0;
  for (const text of strokes) {
    const stroke = typeof text === 'string' ? decodeStroke(text) : null;
    if (!stroke) return null;
    points += stroke.length;
    if (points > MAX_POINTS) return null;
    decoded.push(stroke);
  }
  return { aspect, strokes: decoded };
}

export const SignatureStrokeCodec = { encode: encodeDrawing, decode: decodeDrawing } as const;
