import { describe, expect, it } from 'vitest';
import {
  beginStroke,
  clampAspect,
  emptyDrawing,
  extendStroke,
  hasEnoughInk,
  MAX_POINTS,
  MAX_STROKES,
  pointCount,
  toGrid,
} from './signature-drawing';

describe('toGrid', () => {
  it.for([
    [0, 300, 0],
    [150, 300, 512],
    [300, 300, 1023],
    [-4, 300, 0],
    [310, 300, 1023],
    [10, 0, 0],
    [10, -5, 0],
    [Number.NaN, 300, 0],
    [Number.POSITIVE_INFINITY, 300, 0],
  ] as const)('%d of %d is step %d', ([offset, size, step]) => {
    expect(toGrid(offset, size)).toBe(step);
  });
});

describe('clampAspect', () => {
  it.for([
    [600, 200, 3],
    [1000, 100, 8],
    [50, 400, 0.25],
    [300, 0, 3],
    [0, 0, 3],
  ] as const)('a pad of %d by %d records %d', ([width, height, aspect]) => {
    expect(clampAspect(width, height)).toBe(aspect);
  });
});

describe('recording limits', () => {
  it('the 201st stroke cannot begin', () => {
    const drawing = emptyDrawing();
    for (let i = 0; i < MAX_STROKES; i += 1) expect(beginStroke(drawing, { x: i, y: i })).toBe(true);
    expect(beginStroke(drawing, { x: 1, y: 1 })).toBe(false);
    expect(drawing.strokes).toHaveLength(MAX_STROKES);
  });

  it('the 1,501st point is not recorded, neither as a new stroke nor extending one', () => {
    const drawing = emptyDrawing();
    beginStroke(drawing, { x: 0, y: 0 });
    for (let i = 1; i < MAX_POINTS; i += 1) expect(extendStroke(drawing, { x: i % 1000, y: Math.floor(i / 1000) })).toBe(true);
    expect(extendStroke(drawing, { x: 5, y: 900 })).toBe(false);
    expect(beginStroke(drawing, { x: 5, y: 900 })).toBe(false);
    expect(pointCount(drawing)).toBe(MAX_POINTS);
  });

  it('a stroke grows only by points that move, and only once begun', () => {
    const drawing = emptyDrawing();
    expect(extendStroke(drawing, { x: 1, y: 1 })).toBe(false);
    beginStroke(drawing, { x: 1, y: 1 });
    expect(extendStroke(drawing, { x: 1, y: 1 })).toBe(false);
    expect(extendStroke(drawing, { x: 2, y: 1 })).toBe(true);
    expect(drawing.strokes).toEqual([[{ x: 1, y: 1 }, { x: 2, y: 1 }]]);
  });

  it('counts as a signature from 12 points in all', () => {
    const drawing = emptyDrawing();
    for (let i = 0; i < 11; i += 1) beginStroke(drawing, { x: i, y: 0 });
    expect(hasEnoughInk(drawing)).toBe(false);
    beginStroke(drawing, { x: 11, y: 0 });
    expect(hasEnoughInk(drawing)).toBe(true);
  });
});
