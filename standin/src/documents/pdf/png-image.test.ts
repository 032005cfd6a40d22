import { deflateSync } from 'node:zlib';
import { describe, expect, test } from 'vitest';
import { rgbImageOf } from './png-image.ts';

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  return Buffer.concat([length, Buffer.from(type, 'latin1'), data, Buffer.alloc(4)]);
}

function paeth(left: number, up: number, upLeft: number): number {
  const estimate = left + up - upLeft;
  const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
  return a <= b && a <= c ? left : b <= c ? up : upLeft;
}

interface PngShape {
  colourType: number;
  channels: number;
  rows: number[][];
  /** The filter of each row, as an encoder picks them. */
  filters: number[];
  depth?: number;
  interlace?: number;
  /** Cuts the compressed data short. */
  truncate?: boolean;
}

/** A PNG of these samples, each row filtered as asked, its image data split over two chunks. */
function pngOf({ colourType, channels, rows, filters, depth = 8, interlace = 0, truncate = false }: PngShape): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(rows[0]!.length / channels, 0);
  header.writeUInt32BE(rows.length, 4);
  header.set([depth, colourType, 0, 0, interlace], 8);
  const lines = rows.map((row, y) => {
    const above = rows[y - 1] ?? row.map(() => 0);
    const at = (line: number[], x: number) => (x >= 0 ? line[x]! : 0);
    return [filters[y]!, ...row.map((value, x) => {
      const [left, up, upLeft] = [at(row, x - channels), above[x]!, at(above, x - channels)];
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft), 0][filters[y]!]!;
      return (value - predicted) & 0xff;
    })];
  });
  let data = deflateSync(Buffer.from(lines.flat()));
  if (truncate) data = data.subarray(0, data.length - 6);
  const half = data.length >> 1;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('tEXt', Buffer.from('Software\0till')),
    chunk('IDAT', data.subarray(0, half)),
    chunk('IDAT', data.subarray(half)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Two rows of three pixels: black ink, a half-covered grey, and a fully transparent one.
const rgba = [
  [0, 0, 0, 255, 100, 150, 200, 128, 9, 9, 9, 0],
  [250, 10, 10, 255, 0, 0, 0, 0, 30, 60, 90, 255],
];
const overWhite = (value: number, alpha: number) => Math.round((value * alpha + 255 * (255 - alpha)) / 255);
const rgbaOnWhite = rgba.flatMap((row) => Array.from({ length: 3 }, (_, pixel) => [0, 1, 2].map((channel) => overWhite(row[pixel * 4 + channel]!, row[pixel * 4 + 3]!))).flat());

describe('the pixels of a PNG', () => {
  test.each<[string, PngShape, number[]]>([
    ...[0, 1, 2, 3, 4].map((filter): [string, PngShape, number[]] => [`RGBA, every row filtered with type ${filter}`, { colourType: 6, channels: 4, rows: rgba, filters: [filter, filter] }, rgbaOnWhite]),
    ['RGBA, rows with different filters', { colourType: 6, channels: 4, rows: rgba, filters: [4, 3] }, rgbaOnWhite],
    ['RGB', { colourType: 2, channels: 3, rows: [[1, 2, 3, 200, 100, 50]], filters: [1] }, [1, 2, 3, 200, 100, 50]],
    ['grey', { colourType: 0, channels: 1, rows: [[0, 255, 77]], filters: [2] }, [0, 0, 0, 255, 255, 255, 77, 77, 77]],
    ['grey with alpha', { colourType: 4, channels: 2, rows: [[0, 255, 0, 0]], filters: [0] }, [0, 0, 0, 255, 255, 255]],
  ])('%s: laid on white, three bytes a pixel', (_, shape, expected) => {
    const image = rgbImageOf(pngOf(shape));
    expect(image && { width: image.width, height: image.height, rgb: [...image.rgb] }).toEqual({ width: shape.rows[0]!.length / shape.channels, height: shape.rows.length, rgb: expected });
  });

  test.each<[string, PngShape]>([
    ['16 bits a sample', { colourType: 2, channels: 6, rows: [[0, 1, 0, 2, 0, 3]], filters: [0], depth: 16 }],
    ['interlaced', { colourType: 2, channels: 3, rows: [[1, 2, 3]], filters: [0], interlace: 1 }],
    ['a palette', { colourType: 3, channels: 1, rows: [[0, 0]], filters: [0] }],
    ['an unknown filter type', { colourType: 2, channels: 3, rows: [[1, 2, 3]], filters: [5] }],
    ['its image data cut short', { colourType: 6, channels: 4, rows: rgba, filters: [0, 0], truncate: true }],
  ])('%s is no image to draw', (_, shape) => {
    expect(rgbImageOf(pngOf(shape))).toBeNull();
  });

  test('a header claiming a huge image is not inflated', () => {
    const png = pngOf({ colourType: 6, channels: 4, rows: rgba, filters: [0, 0] });
    png.writeUInt32BE(100_000, 16);
    png.writeUInt32BE(100_000, 20);
    expect(rgbImageOf(png)).toBeNull();
  });
});
