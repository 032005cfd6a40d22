import { PRODUCT_IMAGE_MAX_BYTES, PRODUCT_IMAGE_TYPES } from '@tarvo/caisse-core';

// A product photo before upload: checked, scaled to fit 640 px, read at its edges for a plain
// background or a cut-out, and re-encoded as WebP only when that makes it smaller.

export const PHOTO_FIT_PX = 640;
export const WEBP_QUALITY = 0.82;

export type PhotoRefusal = 'image_input.rejected_empty' | 'image_input.rejected_size' | 'image_input.rejected_type';

export function photoRefusal(file: { size: number; type: string }): PhotoRefusal | null {
  if (file.size === 0) return 'image_input.rejected_empty';
  if (file.size > PRODUCT_IMAGE_MAX_BYTES) return 'image_input.rejected_size';
  if (!(PRODUCT_IMAGE_TYPES as readonly string[]).includes(file.type)) return 'image_input.rejected_type';
  return null;
}

/** The size that fits the longer side in 640 px; never enlarged. */
export function fittedSize(width: number, height: number): { width: number; height: number; scaled: boolean } {
  const scale = Math.min(1, PHOTO_FIT_PX / Math.max(width, height));
  if (scale === 1) return { width, height, scaled: false };
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)), scaled: true };
}

export interface EdgeReading {
  isCutout: boolean;
  /** # and six upper-case hexadecimal digits, or null. */
  background: string | null;
}

const hex = (value: number) => Math.round(value).toString(16).toUpperCase().padStart(2, '0');

/**
 * Reads the strips along the four edges (RGBA pixels, row by row). Mostly transparent edges make
 * a cut-out; otherwise a colour (binned by steps of 16) holding two thirds of the opaque edge
 * pixels is the background, given as the mean of that bin.
 */
export function readEdges(pixels: Uint8ClampedArray, width: number, height: number): EdgeReading {
  const strip = Math.max(1, Math.round(0.04 * Math.min(width, height)));
  let total = 0;
  let opaque = 0;
  const bins = new Map<number, { count: number; r: number; g: number; b: number }>();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (x >= strip && x < width - strip && y >= strip && y < height - strip) continue;
      total++;
      const at = (y * width + x) * 4;
      if (pixels[at + 3]! < 250) continue;
      opaque++;
      const [r, g, b] = [pixels[at]!, pixels[at + 1]!, pixels[at + 2]!];
      const key = (Math.round(r / 16) << 10) | (Math.round(g / 16) << 5) | Math.round(b / 16);
      const bin = bins.get(key) ?? { count: 0, r: 0, g: 0, b: 0 };
      bins.set(key, { count: bin.count + 1, r: bin.r + r, g: bin.g + g, b: bin.b + b });
    }
  }
  if (total === 0) return { isCutout: false, background: null };
  if (opaque / total < 0.5) return { isCutout: true, background: null };
  const largest = [...bins.values()].reduce((best, bin) => (bin.count > best.count ? bin : best), { count: 0, r: 0, g: 0, b: 0 });
  if (largest.count < 0.66 * opaque) return { isCutout: false, background: null };
  return { isCutout: false, background: `#${hex(largest.r / largest.count)}${hex(largest.g / largest.count)}${hex(largest.b / largest.count)}` };
}

export interface PreparedPhoto {
  file: File;
  isCutout: boolean;
  background: string | null;
}

/** What the web view offers for decoding and drawing; a test gives its own. */
export interface PhotoCanvas {
  /** Decodes the file and draws it at the size given; returns its RGBA pixels and an encoder. */
  draw(file: File, size: { width: number; height: number }): Promise<{ pixels: Uint8ClampedArray; encode(type: string, quality: number): Promise<Blob | null> }>;
  measure(file: File): Promise<{ width: number; height: number }>;
}

export type PhotoPreparation = { ok: true; photo: PreparedPhoto } | { ok: false; refusal: PhotoRefusal | 'image_input.decode_failed' };

const webpName = (name: string) => `${name.replace(/\.[^.]*$/, '') || 'photo'}.webp`;

export async function preparePhoto(file: File, canvas: PhotoCanvas): Promise<PhotoPreparation> {
  const refusal = photoRefusal(file);
  if (refusal) return { ok: false, refusal };
  let chosen: File = file;
  let edges: EdgeReading;
  try {
    const natural = await canvas.measure(file);
    const fitted = fittedSize(natural.width, natural.height);
    const drawn = await canvas.draw(file, fitted);
    edges = readEdges(drawn.pixels, fitted.width, fitted.height);
    if (fitted.scaled) {
      const blob = await drawn.encode('image/webp', WEBP_QUALITY);
      // A web view without a WebP encoder hands back PNG: only a real, smaller WebP replaces the file.
      if (blob && blob.type === 'image/webp' && blob.size < file.size) chosen = new File([blob], webpName(file.name), { type: 'image/webp' });
    }
  } catch {
    return { ok: false, refusal: 'image_input.decode_failed' };
  }
  if (chosen.size > PRODUCT_IMAGE_MAX_BYTES) return { ok: false, refusal: 'image_input.rejected_size' };
  return { ok: true, photo: { file: chosen, ...edges } };
}

/** The web view's own canvas. */
export const browserCanvas: PhotoCanvas = {
  async measure(file) {
    const bitmap = await createImageBitmap(file);
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  },
  async draw(file, size) {
    const bitmap = await createImageBitmap(file);
    const element = document.createElement('canvas');
    element.width = size.width;
    element.height = size.height;
    const context = element.getContext('2d');
    if (!context) throw new Error('canvas unavailable');
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    bitmap.close();
    const pixels = context.getImageData(0, 0, size.width, size.height).data;
    return { pixels, encode: (type, quality) => new Promise((resolve) => element.toBlob(resolve, type, quality)) };
  },
};
