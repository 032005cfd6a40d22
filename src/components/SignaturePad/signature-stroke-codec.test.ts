import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { GRID_MAX, MAX_POINTS, MAX_STROKES, type SignatureDrawing } from './signature-drawing';
import { decodeDrawing, encodeDrawing } from './signature-stroke-codec';

const stroke = (...points: [number, number][]) => points.map(([x, y]) => ({ x, y }));

describe('signature stroke codec', () => {
  it.for([
    ['the first point absolute, then zig-zagged changes', stroke([0, 0], [1, 0], [0, 2]), 'AACABE'],
    ['the far corner in two digits a coordinate', stroke([1023, 1023]), '_f_f'],
    ['a jump across the whole pad in three digits a change', stroke([1023, 0], [0, 1023]), '_fA9_B-_B'],
  ] as const)('writes %s', ([, points, text]) => {
    const drawing = { aspect: 3, strokes: [points] };
    expect(encodeDrawing(drawing)).toEqual({ aspect: 3, strokes: [text] });
    expect(decodeDrawing({ aspect: 3, strokes: [text] })).toEqual(drawing);
  });

  const tooMany = (count: number) => Array.from({ length: count }, () => 'AA');
  it.for([
    ['a value that is no object', 'AACABE'],
    ['null', null],
    ['a missing aspect', { strokes: ['AA'] }],
    ['an aspect of 0.2', { aspect: 0.2, strokes: ['AA'] }],
    ['an aspect of 9', { aspect: 9, strokes: ['AA'] }],
    ['an aspect that is not finite', { aspect: Number.POSITIVE_INFINITY, strokes: ['AA'] }],
    ['an aspect as text', { aspect: '3', strokes: ['AA'] }],
    ['no strokes', { aspect: 3, strokes: [] }],
    ['201 strokes', { aspect: 3, strokes: tooMany(MAX_STROKES + 1) }],
    ['strokes that are not a list', { aspect: 3, strokes: 'AA' }],
    ['a stroke that is not text', { aspect: 3, strokes: [['A', 'A']] }],
    ['an empty stroke', { aspect: 3, strokes: ['AA', ''] }],
    ['a character outside the alphabet', { aspect: 3, strokes: ['AA', 'A+'] }],
    ['an odd count of numbers', { aspect: 3, strokes: ['AAC'] }],
    ['a number of four digits', { aspect: 3, strokes: ['gggBAA'] }],
    ['a stroke ending inside a number', { aspect: 3, strokes: ['A_'] }],
    ['a first point beyond the grid', { aspect: 3, strokes: ['ggBA'] }],
    ['a change leaving the grid at the left', { aspect: 3, strokes: ['AABA'] }],
    ['a change leaving the grid at the bottom', { aspect: 3, strokes: ['_f_fAC'] }],
    ['1,501 points', { aspect: 3, strokes: ['AA', 'AA'.repeat(MAX_POINTS)] }],
  ] as const)('refuses %s', ([, value]) => {
    expect(decodeDrawing(value)).toBeNull();
  });

  it('reads back the most a drawing may hold', () => {
    const full = { aspect: 8, strokes: [...tooMany(MAX_STROKES - 1), 'AA'.repeat(MAX_POINTS - (MAX_STROKES - 1))] };
    expect(decodeDrawing(full)?.strokes.flat()).toHaveLength(MAX_POINTS);
    expect(decodeDrawing({ ...full, aspect: 0.25 })).not.toBeNull();
  });

  it('reads back every drawing it writes', () => {
    const point = fc.record({ x: fc.integer({ min: 0, max: GRID_MAX }), y: fc.integer({ min: 0, max: GRID_MAX }) });
    const drawing: fc.Arbitrary<SignatureDrawing> = fc.record({
      aspect: fc.double({ min: 0.25, max: 8, noNaN: true }),
      strokes: fc.array(fc.array(point, { minLength: 1, maxLength: 40 }), { minLength: 1, maxLength: 30 }),
    });
    fc.assert(
      fc.property(drawing, (original) => {
        // Through JSON, as it travels from the display to the till.
        expect(decodeDrawing(JSON.parse(JSON.stringify(encodeDrawing(original))))).toEqual(original);
      }),
    );
  });
});
