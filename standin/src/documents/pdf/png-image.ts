// The pixels of a PNG as a PDF image takes them: 8-bit RGB samples, the transparent parts laid on
// white paper. Only the common forms are read (8 bits a sample, grey or colour, with or without
// alpha, not interlaced); anything else is no image to draw.

import { inflateSync } from 'node:zlib';

export interface RgbImage {
  width: number;
  height: number;
  /** Row after row, three bytes a pixel. */
  rgb: Buffer;
}

// Samples a pixel by colour type: grey, RGB, grey + alpha, RGBA.
const CHANNELS: Partial<Record<number, number>> = { 0: 1, 2: 3, 4: 2, 6: 4 };
// A signature is a few hundred pixels each way: a header claiming far more is not read.
const MAX_PIXELS = 4_000_000;

function paeth(left: number, up: number, upLeft: number): number {
  const estimate = left + up - upLeft;
  const [toLeft, toUp, toUpLeft] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

/** The scanlines with their filters undone, or null when a filter type is unknown or data is missing. */
function unfiltered(data: Buffer, height: number, stride: number, bytesPerPixel: number): Buffer | null {
  if (data.length < height * (stride + 1)) return null;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y += 1) {
    const filter = data[y * (stride + 1)]!;
    const line = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = y * stride;
    for (let x = 0; x < stride; x += 1) {
      const left = x >= bytesPerPixel ? out[row + x - bytesPerPixel]! : 0;
      const up = y > 0 ? out[row - stride + x]! : 0;
      const upLeft = y > 0 && x >= bytesPerPixel ? out[row - stride + x - bytesPerPixel]! : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predicted === undefined) return null;
      out[row + x] = (line[x]! + predicted) & 0xff;
    }
  }
  return out;
}

/** The image of a PNG, or null for a form this reader does not take or a damaged file. */
export function rgbImageOf(png: Buffer): RgbImage | null {
  const chunks: Buffer[] = [];
  let header: Buffer | null = null;
  for (let at = 8; at + 8 <= png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (body.length < length) return null;
    if (type === 'IHDR') header = body;
    else if (type === 'IDAT') chunks.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  if (!header || header.length < 13 || chunks.length === 0) return null;
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const [depth, colourType, , , interlace] = header.subarray(8, 13);
  const channels = CHANNELS[colourType!];
  if (depth !== 8 || !channels || interlace !== 0 || width === 0 || height === 0 || width * height > MAX_PIXELS) return null;
  let data: Buffer;
  try {
    data = inflateSync(Buffer.concat(chunks), { maxOutputLength: height * (width * channels + 1) });
  } catch {
    return null;
  }
  const samples = unfiltered(data, height, width * channels, channels);
  if (!samples) return null;
  const rgb = Buffer.alloc(width * height * 3);
  const hasAlpha = channels === 2 || channels === 4;
  for (let pixel = 0; pixel < width * height; pixel += 1) {
    const at = pixel * channels;
    const alpha = hasAlpha ? samples[at + channels - 1]! : 255;
    for (let channel = 0; channel < 3; channel += 1) {
      const value = samples[at + (channels >= 3 ? channel : 0)]!;
      // Over white: value × alpha + 255 × (1 − alpha).
      rgb[pixel * 3 + channel] = Math.round((value * alpha + 255 * (255 - alpha)) / 255);
    }
  }
  return { width, height, rgb };
}
