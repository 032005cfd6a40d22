import { describe, expect, it, vi } from 'vitest';
import type { ProductRecord } from '@tarvo/caisse-core';
import { commitDelay, createBarcodeCommitter, createBarcodeLookup } from './barcode.ts';
import { draftOf, emptyVariantRow, isDraftChanged, withCountedStock } from './draft.ts';
import { sampleProduct, sampleVariant } from '../testing/sample-product.ts';
import { fittedSize, preparePhoto, readEdges, type PhotoCanvas } from './photo.ts';
import { articleActionErrors, readSaveRefusal } from './refusals.ts';
import { newSaveSession, runSave, type Persister, type ProductWriter } from './save-run.ts';
import { formatServiceLife, serviceLifeMonths } from './service-life.ts';
import { keyFor } from '../../errors/code-table.ts';

function recordingWriter(failOn: Partial<Record<'create' | 'update' | 'putVariants', Error>> = {}) {
  const calls: string[] = [];
  const writer: ProductWriter = {
    async create(body) {
      calls.push(`create ${JSON.stringify(body)}`);
      if (failOn.create) throw failOn.create;
      return { id: 'new-1' } as ProductRecord;
    },
    async update(id, body) {
      calls.push(`update ${id} ${JSON.stringify(body)}`);
      if (failOn.update) throw failOn.update;
      return { id } as ProductRecord;
    },
    async putVariants(id, variants) {
      calls.push(`variants ${id} ${variants.map((variant) => variant.label).join(',')}`);
      if (failOn.putVariants) throw failOn.putVariants;
      return { id, variants: variants.map((variant, index) => ({ id: `v${index}`, label: variant.label })) } as ProductRecord;
    },
    refresh: (id) => calls.push(`refresh ${id}`),
  };
  return { writer, calls };
}

const persister = (signature: string, failureKey: string, outcomes: boolean[]): Persister & { runs: number } => {
  const step = {
    signature,
    failureKey,
    runs: 0,
    async run() {
      const ok = outcomes[step.runs++] ?? true;
      if (!ok) throw new Error('upload failed');
    },
  };
  return step;
};

describe('save run', () => {
  it('after a failed photo, a new press updates the same article and retries only the photo', async () => {
    const session = newSaveSession();
    const { writer, calls } = recordingWriter();
    const photo = persister('photo:a.jpg:1000:1', 'product.error_image_not_saved', [false, true]);
    const documents = persister('doc:n.pdf:10:1', 'product_documents.error_not_attached', [true]);
    const plan = { body: { name: 'Selle' }, variants: null, afterVariants: null };

    const first = await runSave(plan, { type: 'consumable', savedId: null, session, writer, persisters: [photo, documents] });
    expect(first).toEqual({ kind: 'partly_saved', id: 'new-1', failureKeys: ['product.error_image_not_saved'] });
    const second = await runSave(plan, { type: 'consumable', savedId: null, session, writer, persisters: [photo, documents] });
    expect(second).toEqual({ kind: 'saved', id: 'new-1' });
    expect(calls.filter((call) => !call.startsWith('refresh'))).toEqual(['create {"name":"Selle","type":"consumable"}', 'update new-1 {"name":"Selle"}']);
    expect([photo.runs, documents.runs]).toEqual([2, 1]);
  });

  it('writes a new tracked article with variants in three steps, units taking the new variant ids', async () => {
    const { writer, calls } = recordingWriter();
    const plan = {
      body: { name: 'Vélo', tracks_units: false },
      variants: [{ label: 'M', barcode: null, price_cents: null, stock_qty: null }, { label: 'L', barcode: null, price_cents: null, stock_qty: null }],
      afterVariants: { tracks_units: true, engraving_required: true, initial_units: [{ serial_number: 'S1', for_sale: true, in_fleet: false, variant_label: 'L' }] },
    };
    await runSave(plan, { type: 'consumable', savedId: null, session: newSaveSession(), writer, persisters: [] });
    expect(calls.filter((call) => !call.startsWith('refresh'))).toEqual([
      'create {"name":"Vélo","tracks_units":false,"type":"consumable"}',
      'variants new-1 M,L',
      'update new-1 {"tracks_units":true,"engraving_required":true,"initial_units":[{"serial_number":"S1","for_sale":true,"in_fleet":false,"variant_id":"v1"}]}',
    ]);
  });

  it('runs no follow-up step when the article is refused, and remembers a half-stored article', async () => {
    const session = newSaveSession();
    const photo = persister('photo', 'product.error_image_not_saved', []);
    const refusal = new Error('VARIANT_LABEL_ALREADY_USED');
    const { writer } = recordingWriter({ putVariants: refusal });
    const outcome = await runSave({ body: {}, variants: [], afterVariants: null }, { type: 'consumable', savedId: null, session, writer, persisters: [photo] });
    expect(outcome).toEqual({ kind: 'refused', error: refusal });
    expect(photo.runs).toBe(0);
    expect(session.createdId).toBe('new-1');
  });
});

describe('refusals of a save', () => {
  const draft = { ...draftOf(null), barcode: '3700000000011', variants: [{ ...emptyVariantRow(), label: 'M' }, { ...emptyVariantRow(), label: 'm', barcode: '3700000000028' }] };
  it.each([
    ['REFERENCE_ALREADY_USED: Selle route', 'product.error_reference_taken', { name: 'Selle route' }, ['reference']],
    ['BARCODE_ALREADY_USED: 3700000000028', 'product.error_barcode_duplicate', { code: '3700000000028' }, [`variant:${draft.variants[1]!.key}`]],
    ['BARCODE_RESERVED_FOR_TICKETS: 3700000000011', 'product.error_barcode_reserved', { code: '3700000000011' }, ['barcode']],
    ['VARIANT_LABEL_ALREADY_USED', 'product.error_variant_label_duplicate', undefined, draft.variants.map((row) => `variant:${row.key}`)],
    ['VARIANT_HAS_STOCK: S, XL', 'product.error_variant_has_stock', { labels: 'S, XL' }, ['variants']],
    ['RENTAL_CATEGORY_REQUIRED', 'product.channels.error_rental_category_required', undefined, ['channels']],
    ['PACK_OPTION_NOT_FOUND: p9', 'product.pack_error_option_not_found', undefined, ['pack']],
    ['ESTABLISHMENT_INACTIVE: locked', 'shop.locked_neutral', undefined, []],
    ['HTTP 500', 'product.error_message', undefined, []],
  ])('%s', (message, key, params, marks) => {
    expect(readSaveRefusal(new Error(message), draft)).toEqual({ key, ...(params ? { params } : {}), marks });
  });

  it('reads the other actions by their code', () => {
    expect(keyFor(articleActionErrors, new Error('FAVORITE_LIMIT_REACHED: 12'))).toBe('product.error_favorite_limit');
    expect(keyFor(articleActionErrors, new Error('NOPE'))).toBe('product.error_message');
  });
});

describe('barcode commit', () => {
  it.each([
    ['12345678', 400],
    ['123456789', null],
    ['123456789012', 400],
    [' 3700000000011 ', 400],
    ['37000000000110', 400],
    ['1234567', null],
  ])('%j commits after %j ms', (code, delay) => {
    expect(commitDelay(code)).toBe(delay);
  });

  it('commits a whole code after the pause, a partial one when the field is left, each once', () => {
    vi.useFakeTimers();
    const committed: string[] = [];
    const committer = createBarcodeCommitter((code) => committed.push(code));
    committer.typed('370000000001');
    committer.typed('3700000000011');
    vi.advanceTimersByTime(399);
    expect(committed).toEqual([]);
    vi.advanceTimersByTime(1);
    committer.left('3700000000011');
    committer.typed('123456789');
    vi.advanceTimersByTime(5000);
    committer.left('123456789');
    expect(committed).toEqual(['3700000000011', '123456789']);
    vi.useRealTimers();
  });

  it('calls the window timers as a browser allows, without a receiver of their own', () => {
    // A browser's timers throw "Illegal invocation" when called as a method of another object.
    const timers: (() => void)[] = [];
    const strict = <A extends unknown[], R>(run: (...args: A) => R) =>
      function (this: unknown, ...args: A): R {
        if (this !== undefined && this !== globalThis) throw new TypeError('Illegal invocation');
        return run(...args);
      };
    vi.stubGlobal('setTimeout', strict((run: () => void) => timers.push(run)));
    vi.stubGlobal('clearTimeout', strict(() => undefined));
    try {
      const committed: string[] = [];
      const committer = createBarcodeCommitter((code) => committed.push(code));
      committer.typed('3700000000011');
      committer.typed('3700000000028');
      timers.at(-1)!();
      expect(committed).toEqual(['3700000000028']);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('looks a code up once, a failure included', async () => {
    const fetchEntry = vi.fn().mockRejectedValueOnce(new Error('BARCODE_DATABASE_UNAVAILABLE'));
    const lookUp = createBarcodeLookup(fetchEntry);
    expect(await lookUp('3700000000011')).toBeNull();
    expect(await lookUp(' 3700000000011')).toBeNull();
    expect(await lookUp('1234')).toBeNull();
    expect(fetchEntry).toHaveBeenCalledTimes(1);
  });
});

describe('photo preparation', () => {
  const fileOf = (size: number, type: string, name = 'velo.jpg') => new File([new Uint8Array(size)], name, { type });
  const canvasOf = (natural: { width: number; height: number }, encoded: Blob | null, pixels?: Uint8ClampedArray): PhotoCanvas & { draws: number } => {
    const canvas = {
      draws: 0,
      measure: async () => natural,
      async draw(_file: File, size: { width: number; height: number }) {
        canvas.draws++;
        return { pixels: pixels ?? new Uint8ClampedArray(size.width * size.height * 4).fill(255), encode: async () => encoded };
      },
    };
    return canvas;
  };

  it.each([
    ['an empty file', fileOf(0, 'image/png'), 'image_input.rejected_empty'],
    ['a file of 6 MB', fileOf(6_000_000, 'image/jpeg'), 'image_input.rejected_size'],
    ['a GIF', fileOf(100, 'image/gif'), 'image_input.rejected_type'],
  ])('refuses %s before any drawing', async (_, file, refusal) => {
    const canvas = canvasOf({ width: 10, height: 10 }, null);
    expect(await preparePhoto(file, canvas)).toEqual({ ok: false, refusal });
    expect(canvas.draws).toBe(0);
  });

  it.each([
    ['a photo already within 640 px is kept unchanged', { width: 300, height: 200 }, new Blob([new Uint8Array(10)], { type: 'image/webp' }), 'velo.jpg'],
    ['a large photo whose WebP is smaller becomes WebP', { width: 3000, height: 2000 }, new Blob([new Uint8Array(100)], { type: 'image/webp' }), 'velo.webp'],
    ['a large photo whose WebP is larger is kept', { width: 3000, height: 2000 }, new Blob([new Uint8Array(5000)], { type: 'image/webp' }), 'velo.jpg'],
    ['a large photo the web view encodes as PNG is kept', { width: 3000, height: 2000 }, new Blob([new Uint8Array(100)], { type: 'image/png' }), 'velo.jpg'],
  ])('%s', async (_, natural, encoded, name) => {
    const prepared = await preparePhoto(fileOf(1000, 'image/jpeg'), canvasOf(natural, encoded));
    expect(prepared.ok && prepared.photo.file.name).toBe(name);
  });

  it('fits the longer side in 640 px without enlarging', () => {
    expect(fittedSize(3000, 2000)).toEqual({ width: 640, height: 427, scaled: true });
    expect(fittedSize(500, 640)).toEqual({ width: 500, height: 640, scaled: false });
  });

  function image(width: number, height: number, paint: (x: number, y: number) => [number, number, number, number]) {
    const pixels = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) pixels.set(paint(x, y), (y * width + x) * 4);
    return pixels;
  }

  it.each([
    ['plain white edges', image(50, 50, () => [250, 250, 252, 255]), { isCutout: false, background: '#FAFAFC' }],
    ['mostly transparent edges', image(50, 50, (x) => (x % 4 === 0 ? [0, 0, 0, 255] : [0, 0, 0, 0])), { isCutout: true, background: null }],
    ['edges of many colours', image(50, 50, (x, y) => [(x * 37) % 256, (y * 53) % 256, ((x + y) * 17) % 256, 255]), { isCutout: false, background: null }],
  ])('reads %s', (_, pixels, reading) => {
    expect(readEdges(pixels, 50, 50)).toEqual(reading);
  });
});

describe('service life', () => {
  it.each([
    ['5', 60, '5'],
    ['2,5', 30, '2,5'],
    ['0,04', null, null],
    ['51', null, null],
    ['deux', null, null],
  ])('%j years', (typed, months, shown) => {
    expect(serviceLifeMonths(typed)).toBe(months);
    if (months !== null) expect(formatServiceLife(months)).toBe(shown);
  });
});

describe('stock counted while the article is open', () => {
  const sized = (stock: number) =>
    sampleProduct({ name: 'Sacoche', stock_qty: null, variants: [sampleVariant({ id: 'v1', label: 'S', stock_qty: stock })] });

  it('carries the new count into the draft without calling it a change, and keeps what was typed', () => {
    const before = sized(2);
    const after = sized(5);
    const untouched = withCountedStock(draftOf(before, {}), after);
    expect(untouched.variants[0]).toMatchObject({ stock: '5', storedStock: 5 });
    expect(isDraftChanged(draftOf(after, {}), untouched)).toBe(false);

    const renamed = withCountedStock({ ...draftOf(before, {}), name: 'Sacoche étanche' }, after);
    expect(renamed.name).toBe('Sacoche étanche');
    expect(isDraftChanged(draftOf(after, {}), renamed)).toBe(true);
  });

  it('leaves a new article and new rows alone', () => {
    const typed = { ...draftOf(null, {}), stock: '4' };
    expect(withCountedStock(typed, null)).toBe(typed);
    const withNewRow = { ...draftOf(sized(2), {}), variants: [...draftOf(sized(2), {}).variants, { ...emptyVariantRow(), label: 'M', stock: '3' }] };
    expect(withCountedStock(withNewRow, sized(5)).variants.map((row) => row.stock)).toEqual(['5', '3']);
  });
});
