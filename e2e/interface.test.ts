import { describe, expect, it } from 'vitest';
import { devSuite } from './support/dev-suite.ts';

const suite = devSuite();

async function openKit(density: 'standard' | 'touch', options: { reducedMotion?: 'reduce' | 'no-preference' } = {}) {
  const page = await suite.browser.newPage({ viewport: { width: 1280, height: 900 }, reducedMotion: options.reducedMotion ?? 'no-preference' });
  await page.goto(`${suite.origin}/e2e/gallery/index.html?density=${density}`);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

describe('densities in a real browser', () => {
  it.each([
    ['standard', 32],
    ['touch', 44],
  ] as const)('gives a small button in %s a height of %d', async (density, height) => {
    const page = await openKit(density);
    const box = await page.getByTestId('small-button').boundingBox();
    expect(box?.height).toBe(height);
    await page.close();
  });

  it('offers a hit area of at least 44 by 44 for every button in touch', async () => {
    const page = await openKit('touch');
    const small = await page.$$eval('button:not([role="switch"])', (buttons) =>
      buttons
        .map((button) => ({ text: button.textContent, rect: button.getBoundingClientRect() }))
        .filter(({ rect }) => rect.width < 44 || rect.height < 44)
        .map(({ text, rect }) => `${text} ${rect.width}x${rect.height}`),
    );
    expect(small).toEqual([]);
    await page.close();
  });

  it.each([
    ['standard', false],
    ['touch', true],
  ] as const)('shows the on-screen keypad in %s: %s', async (density, visible) => {
    const page = await openKit(density);
    expect(await page.locator('.tv-keypad').isVisible()).toBe(visible);
    await page.close();
  });

  it('makes style transitions instant under reduced motion', async () => {
    const page = await openKit('standard', { reducedMotion: 'reduce' });
    const duration = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--transition-duration-base').trim());
    expect(duration).toBe('0s');
    await page.close();
  });
});

describe('till page in a plain browser', () => {
  it('boots in the saved language and draws its first screen', async () => {
    const page = await suite.browser.newPage();
    const requested: string[] = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.addInitScript(() => localStorage.setItem('caisse.language', 'de'));
    await page.goto(`${suite.origin}/index.html`);
    await page.waitForFunction(() => performance.getEntriesByName('tarvo:first-render').length === 1);
    expect(requested.some((path) => path.includes('/i18n/locales/de/'))).toBe(true);
    expect(await page.locator('#root').innerHTML()).not.toBe('');
    await page.close();
  });
});
