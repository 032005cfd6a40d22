// A JPEG as a PDF takes it: the file itself, which the reader decodes, with its size and colours
// read from its frame header. Only grey and RGB frames are taken; anything else is no image to draw.

export interface JpegImage {
  width: number;
  height: number;
  grey: boolean;
  jpeg: Buffer;
}

// Start-of-frame markers (baseline, extended, progressive, lossless…), not the tables that share the range.
const FRAME_MARKERS = new Set([0xc0, 0xc1, 0xc2, 0xc3, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf]);

/** The image of a JPEG, or null for a damaged file or a form this reader does not take. */
export function jpegImageOf(jpeg: Buffer): JpegImage | null {
  if (jpeg.length < 4 || jpeg[0] !== 0xff || jpeg[1] !== 0xd8) return null;
  for (let at = 2; at + 4 <= jpeg.length; ) {
    if (jpeg[at] !== 0xff) return null;
    const marker = jpeg[at + 1]!;
    const length = jpeg.readUInt16BE(at + 2);
    if (FRAME_MARKERS.has(marker)) {
      if (at + 2 + length > jpeg.length || length < 8) return null;
      const height = jpeg.readUInt16BE(at + 5);
      const width = jpeg.readUInt16BE(at + 7);
      const components = jpeg[at + 9];
      if (width === 0 || height === 0 || (components !== 1 && components !== 3)) return null;
      return { width, height, grey: components === 1, jpeg };
    }
    at += 2 + length;
  }
  return null;
}
