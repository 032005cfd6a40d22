import { deflateSync } from 'node:zlib';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (data: Buffer) => {
  let c = 0xffffffff;
  for (const byte of data) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};

/** An uncompressed PNG photo: white, with a dark square in its middle (so large that WebP wins). */
function photoPng(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, tail]);
  };
  const stride = width * 3 + 1;
  const rows = Buffer.alloc(stride * height, 255);
  for (let y = 0; y < height; y++) {
    rows[y * stride] = 0;
    if (y > height / 3 && y < (2 * height) / 3) rows.fill(40, y * stride + 1 + Math.ceil(width / 3) * 3, y * stride + 1 + Math.floor((2 * width) / 3) * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(rows, { level: 0 })), chunk('IEND', Buffer.alloc(0))]);
}

interface StoredArticle {
  id: string;
  name: string;
  barcode: string | null;
  price_cents: number | null;
  gpc_category_id: number | null;
  image_url: string | null;
  image_background: string | null;
  is_favorite: boolean;
  variants: { label: string; stock_qty: number | null }[];
}

async function storedArticle(name: string): Promise<StoredArticle | undefined> {
  const token = await suite.standin.signIn();
  const response = await fetch(`${suite.standin.url}/products`, { headers: { Authorization: `Bearer ${token}` } });
  return ((await response.json()) as StoredArticle[]).find((article) => article.name === name);
}

async function openNewArticle(): Promise<{ page: Page; pageErrors: Error[] }> {
  const till = await freshTill(suite, '#/catalog/new');
  await signInAndPickShop(suite, till.page);
  await adoptRegister(till.page, 'Comptoir');
  await till.page.getByTestId('product-editor').waitFor();
  return till;
}

test('an article with two sizes is made in the editor, photographed, and found by a misspelt name and by its barcode', async () => {
  const { page, pageErrors } = await openNewArticle();
  await page.getByTestId('product-name').fill('Casque vélo urbain');
  await page.getByTestId('product-price').fill('49,90');
  await page.getByTestId('product-barcode').fill('2001234567892');
  // Goods for sale need a classification: the proposal for the name offers one.
  await page.getByTestId('product-save').click();
  await page.getByText('Choisissez un classement pour vendre cette marchandise.').waitFor();
  await page.clock.runFor(1000);
  await page.getByTestId('product-proposal').getByRole('button', { name: /Casques de vélo/ }).click();
  // The classification chosen, the refusal it caused goes with it.
  await page.getByText('Choisissez un classement pour vendre cette marchandise.').waitFor({ state: 'detached' });
  await page.getByText('Avec déclinaisons').click();
  await page.getByTestId('variant-label-0').fill('M');
  await page.getByTestId('variant-stock-0').fill('3');
  await page.getByTestId('variant-add').click();
  await page.getByTestId('variant-label-1').fill('L');
  await page.getByTestId('variant-stock-1').fill('2');
  // A document waits for the article to exist, then is attached.
  await page.getByPlaceholder('https://').fill('https://maker.example/casque-notice.pdf');
  await page.getByPlaceholder('https://').press('Enter');
  await page.getByTestId('product-save').click();
  await page.waitForURL(/#\/catalog\/product\/[^/]+$/);
  await expect.poll(() => page.getByTestId('product-document').allTextContents()).toEqual([expect.stringContaining('https://maker.example/casque-notice.pdf')]);

  const made = await storedArticle('Casque vélo urbain');
  expect(made).toMatchObject({ barcode: '2001234567892', price_cents: 4990, gpc_category_id: expect.any(Number), variants: [{ label: 'M', stock_qty: 3 }, { label: 'L', stock_qty: 2 }] });

  // A saved article takes its photo at once: scaled to 640 px, re-encoded as WebP when smaller, its white background read.
  await page.getByTestId('product-photo-input').setInputFiles({ name: 'casque.png', mimeType: 'image/png', buffer: photoPng(1200, 900) });
  await expect.poll(async () => (await storedArticle('Casque vélo urbain'))?.image_background).toBe('#FFFFFF');
  const photo = await fetch(`${suite.standin.url}${(await storedArticle('Casque vélo urbain'))!.image_url!}`);
  expect(photo.headers.get('content-type')).toBe('image/webp');
  await page.reload();
  await expect.poll(() => page.locator('.tv-product-editor__photo img').evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(640);

  await page.evaluate(() => (window.location.hash = '#/catalog'));
  const search = page.getByTestId('catalogue-search');
  await search.fill('csaque urbain');
  await page.clock.fastForward(300);
  await page.getByTestId('catalogue-row').filter({ hasText: 'Casque vélo urbain' }).waitFor();
  await search.fill('2001234567892');
  await page.clock.fastForward(300);
  await expect.poll(() => page.getByTestId('catalogue-row').allTextContents()).toEqual([expect.stringContaining('Casque vélo urbain')]);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a fixed-price pack is made, marked favourite and deleted', async () => {
  const { page, pageErrors } = await openNewArticle();
  await page.getByText('Lot', { exact: true }).click();
  await page.getByTestId('product-name').fill('Kit sécurité');
  await page.getByText('Prix fixe', { exact: true }).click();
  await page.getByTestId('pack-slot-name-0').fill('Protection');
  await page.getByTestId('pack-option-add-0').click();
  await page.getByTestId('pack-option-0-0').click();
  await page.getByRole('option').first().click();
  await page.getByTestId('product-save').click();
  await page.getByText('Indiquez le prix fixe du lot.').waitFor();
  await page.getByTestId('product-price').fill('59,90');
  await page.getByTestId('product-save').click();
  await page.waitForURL(/#\/catalog\/product\/[^/]+$/);

  await page.getByTestId('product-favorite').click();
  await expect.poll(async () => (await storedArticle('Kit sécurité'))?.is_favorite).toBe(true);
  await page.getByTestId('product-delete').click();
  await page.getByTestId('product-delete-confirm').click();
  await page.waitForURL(/#\/catalog$/);
  expect(await storedArticle('Kit sécurité')).toBeUndefined();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
