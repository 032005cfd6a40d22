import { describe, expect, it } from 'vitest';
import { canTypeName, normaliseTypedName, typedStatus } from './signature-font';
import { MAX_SIGNATURE_PNG_BYTES, pngToBase64, renderDrawnPng, renderTypedPng, renderWithinBudget } from './signature-png';

describe('the byte budget', () => {
  const blobOf = (size: number) => new Blob([new Uint8Array(size)]);
  it.for([
    ['fits at full size', [1000], [1]],
    ['exactly the budget still fits', [MAX_SIGNATURE_PNG_BYTES], [1]],
    ['falls back to half size', [MAX_SIGNATURE_PNG_BYTES + 1, 30_000], [1, 0.5]],
    ['falls back to a quarter', [90_000, 60_000, 20_000], [1, 0.5, 0.25]],
  ] as const)('%s', async ([, sizes, scales]) => {
    const tried: number[] = [];
    const png = await renderWithinBudget(async (scale) => {
      tried.push(scale);
      return blobOf(sizes[tried.length - 1]!);
    });
    expect(tried).toEqual(scales);
    expect(png.size).toBe(sizes.at(-1));
  });

  it('gives up past a quarter of the size', async () => {
    const tried: number[] = [];
    const render = async (scale: number) => {
      tried.push(scale);
      return blobOf(MAX_SIGNATURE_PNG_BYTES + 1);
    };
    await expect(renderWithinBudget(render)).rejects.toThrow('SIGNATURE_IMAGE_TOO_LARGE');
    expect(tried).toEqual([1, 0.5, 0.25]);
  });
});

describe('rendering without a drawing surface', () => {
  // This document has canvases but no 2D context, as a locked-down web view may.
  it('fails with the image code', async () => {
    await expect(renderDrawnPng({ aspect: 3, strokes: [[{ x: 1, y: 1 }]] })).rejects.toThrow('SIGNATURE_IMAGE_FAILED');
  });

  it('a name the face cannot draw fails with the font code before drawing anything', async () => {
    await expect(renderTypedPng('Νίκος')).rejects.toThrow('SIGNATURE_FONT_FAILED');
  });
});

describe('typed names', () => {
  it.for([
    ['  Zoé \t\n Martin ', 'Zoé Martin', true],
    // A decomposed accent is composed first, so it is the covered é.
    ['Zoe\u0301', 'Zoé', true],
    ['Łukasz Żółć', 'Łukasz Żółć', true],
    ['Ștefan Țurcanu', 'Ștefan Țurcanu', true],
    ['Jeanne d’Arc', 'Jeanne d’Arc', true],
    ['Straße GROẞ', 'Straße GROẞ', true],
    ['Νίκος', 'Νίκος', false],
    ['Ivan Иванов', 'Ivan Иванов', false],
    ['Anne 😀', 'Anne 😀', false],
    ['   ', '', false],
  ] as const)('%j is drawn as %j: %s', ([name, normalised, typable]) => {
    expect(normaliseTypedName(name)).toBe(normalised);
    expect(canTypeName(name)).toBe(typable);
    if (!typable) expect(typedStatus(name)).toBe('unsupported');
  });
});

it('gives the image as bare base64', async () => {
  const png = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0xff])], { type: 'image/png' });
  expect(await pngToBase64(png)).toBe('iVBORw0KGgr/');
});
