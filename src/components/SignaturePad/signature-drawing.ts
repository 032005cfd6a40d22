/**
 * A signature as drawn: strokes of points on a 1024-step grid across the pad's width and height,
 * whatever its size in pixels, with the pad's proportions to draw it back undistorted.
 */
export interface SignaturePoint {
  x: number;
  y: number;
}

export interface SignatureDrawing {
  /** Width / height of the pad when the last stroke started. */
  aspect: number;
  strokes: SignaturePoint[][];
}

export const GRID_MAX = 1023;
export const MAX_STROKES = 200;
export const MAX_POINTS = 1500;
/** Fewer points than this are too little ink to stand for a signature. */
export const MIN_INK_POINTS = 12;
export const DEFAULT_ASPECT = 3;
/** Proportions the decoder accepts; the pad records within them however it is laid out. */
export const MIN_ASPECT = 0.25;
export const MAX_ASPECT = 8;

export function emptyDrawing(aspect = DEFAULT_ASPECT): SignatureDrawing {
  return { aspect, strokes: [] };
}

export function copyDrawing(drawing: SignatureDrawing): SignatureDrawing {
  return { aspect: drawing.aspect, strokes: drawing.strokes.map((stroke) => stroke.map((point) => ({ ...point }))) };
}

export function pointCount(drawing: SignatureDrawing): number {
  return drawing.strokes.reduce((sum, stroke) => sum + stroke.length, 0);
}

export function hasEnoughInk(drawing: SignatureDrawing): boolean {
  return pointCount(drawing) >= MIN_INK_POINTS;
}

/** An offset within the pad as a grid step; 0 when the pad has no size or the offset is not a number. */
export function toGrid(offset: number, size: number): number {
  if (!(size > 0) || !Number.isFinite(offset)) return 0;
  return Math.min(GRID_MAX, Math.max(0, Math.round((offset / size) * GRID_MAX)));
}

/** The pad's proportions as recorded: a pad laid out wider or taller than the decoder reads is clamped. */
export function clampAspect(width: number, height: number): number {
  const aspect = width / height;
  if (!Number.isFinite(aspect) || aspect <= 0) return DEFAULT_ASPECT;
  return Math.min(MAX_ASPECT, Math.max(MIN_ASPECT, aspect));
}

/** Starts a stroke at `point`; false once the drawing holds the most strokes or points it may. */
export function beginStroke(drawing: SignatureDrawing, point: SignaturePoint): boolean {
  if (drawing.strokes.length >= MAX_STROKES || pointCount(drawing) >= MAX_POINTS) return false;
  drawing.strokes.push([{ ...point }]);
  return true;
}

/** Adds `point` to the last stroke; false without a stroke, for a repeat of its last point, or when full. */
export function extendStroke(drawing: SignatureDrawing, point: SignaturePoint): boolean {
  const stroke = drawing.strokes.at(-1);
  const last = stroke?.at(-1);
  if (!stroke || !last || (last.x === point.x && last.y === point.y) || pointCount(drawing) >= MAX_POINTS) return false;
  stroke.push({ ...point });
  return true;
}
