import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { devSuite } from './support/dev-suite.ts';

const suite = devSuite();

// The sample list: 300 articles, ART-0002 and ART-0003 selected, the note column empty on every row.
async function openTable(width: number, options = ''): Promise<Page> {
  const page = await suite.browser.newPage({ viewport: { width, height: 768 } });
  await page.goto(`${suite.origin}/e2e/gallery/data-table.html?lang=fr${options}`);
  await page.waitForSelector('body[data-ready="true"]');
  if (!options.includes('loading')) await page.waitForSelector('[role="row"][data-index]');
  return page;
}

const headers = (page: Page) => page.$$eval('[role="columnheader"]', (cells) => cells.map((cell) => cell.textContent?.trim() ?? '').filter(Boolean));
const selectedRefs = (page: Page) =>
  page.$$eval('[role="row"][aria-selected="true"]', (rows) => rows.map((row) => row.querySelectorAll('[role="cell"]')[1]!.textContent).sort());
const focusedIndex = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-index'));

describe('the list table in a real browser', () => {
  it.each([
    // Below 960 pixels of table the priority-2 columns go too; the price, money, always stays.
    [900, ['Réf.', 'Désignation', 'Prix TTC']],
    // Below 1,200 the priority-3 ones go, the price excepted; the selection and action columns count in the table's width.
    [1024, ['Réf.', 'Désignation', 'Fournisseur', 'Prix TTC', 'Stock']],
  ])('at %i pixels shows %j, the empty note column left out', async (width, expected) => {
    const page = await openTable(width);
    expect((await headers(page)).map((text) => text.replace(/ ↑$/, ''))).toEqual(expected);
    await page.close();
  });

  it('moves, selects and selects a range from the keyboard on the focused row', async () => {
    const page = await openTable(1024);
    await page.focus('[role="row"][data-index="0"]');
    await page.keyboard.press('j');
    await page.keyboard.press('ArrowDown');
    expect(await focusedIndex(page)).toBe('2');
    await page.keyboard.press('x');
    expect(await selectedRefs(page)).toEqual(['ART-0002']);
    await page.keyboard.press('j');
    await page.keyboard.press('j');
    await page.keyboard.press('Shift+X');
    expect(await selectedRefs(page)).toEqual(['ART-0002', 'ART-0003', 'ART-0004', 'ART-0005']);
    await page.keyboard.press('k');
    await page.keyboard.press('Control+x');
    expect(await selectedRefs(page)).toEqual(['ART-0002', 'ART-0003', 'ART-0004', 'ART-0005']);
    expect(await page.getByTestId('table-bulk').textContent()).toContain('4 sélectionnées');
    await page.close();
  });

  it('draws only the rows in view and 8 beyond, and reaches the last row with End', async () => {
    const page = await openTable(1024);
    const drawn = await page.$$eval('[role="row"][data-index]', (rows) => rows.length);
    // 768 pixels hold fewer than 20 rows of 40: far from the 300 of the list.
    expect(drawn).toBeLessThanOrEqual(20 + 8);
    await page.focus('[role="row"][data-index="0"]');
    await page.keyboard.press('End');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-index') === '299');
    await page.keyboard.press('Home');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-index') === '0');
    await page.close();
  });

  it('resizes a column by dragging the edge of its header', async () => {
    const page = await openTable(1024);
    const header = page.locator('[role="columnheader"]', { hasText: 'Réf.' });
    const before = (await header.boundingBox())!.width;
    const handle = (await page.getByTestId('resize-ref').boundingBox())!;
    const [x, y] = [handle.x + handle.width / 2, handle.y + handle.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 40, y, { steps: 4 });
    await page.mouse.move(x + 60, y, { steps: 2 });
    await page.mouse.up();
    expect(Math.round((await header.boundingBox())!.width - before)).toBe(60);
    // The cells follow their header.
    const cell = (await page.locator('[role="row"][data-index="0"] [role="cell"]').nth(1).boundingBox())!;
    expect(Math.round(cell.width)).toBe(Math.round(before + 60));
    await page.close();
  });

  it('keeps the controls inside rows out of the tab order', async () => {
    const page = await openTable(1024);
    const tabbable = await page.$$eval('[role="row"][data-index] input', (inputs) => inputs.filter((input) => (input as HTMLInputElement).tabIndex >= 0).length);
    expect(tabbable).toBe(0);
    await page.close();
  });

  it('sorts, forgets a width and hides a column from its header menu; the chooser from the table shows it again', async () => {
    const page = await openTable(1320);
    const menu = (id: string) => page.getByTestId(`column-menu-button-${id}`);
    await menu('name').click();
    // The list sorts by name already: only the other order is offered, and no width to forget.
    expect(await page.getByTestId('column-menu-name').getByRole('menuitem').allTextContents()).toEqual(['Trier par ordre décroissant', 'Masquer la colonne']);
    // The keys go round the entries from the first, which has the focus on opening.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    expect(await page.locator('[role="columnheader"][aria-sort="descending"]').textContent()).toContain('Désignation');
    // The menu gave the focus back to its button.
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('column-menu-button-name');

    const handle = (await page.getByTestId('resize-supplier').boundingBox())!;
    await page.mouse.move(handle.x + 4, handle.y + 10);
    await page.mouse.down();
    await page.mouse.move(handle.x + 44, handle.y + 10, { steps: 3 });
    await page.mouse.up();
    await menu('supplier').click();
    await page.getByTestId('column-reset-width').click();
    expect(Math.round((await page.locator('[role="columnheader"]', { hasText: 'Fournisseur' }).boundingBox())!.width)).toBe(200);

    await menu('supplier').click();
    await page.getByTestId('column-hide').click();
    expect(await headers(page)).not.toContain('Fournisseur');
    // The required reference offers no hiding.
    await menu('ref').click();
    expect(await page.getByTestId('column-hide').count()).toBe(0);
    await page.keyboard.press('Escape');

    await page.getByTestId('table-columns').click();
    await page.getByTestId('table-column-chooser').getByRole('checkbox', { name: 'Fournisseur' }).check();
    expect(await headers(page)).toContain('Fournisseur');
    await page.close();
  });

  it('pins the group header of the first row in view while the rows scroll', async () => {
    const page = await openTable(1024, '&group=1');
    const pinned = page.getByTestId('table-pinned-group');
    expect(await pinned.textContent()).toBe('Sans fournisseur');
    // 100 rows without a supplier come first: 60 rows down is still their group, 150 down the next.
    await page.getByTestId('table-body').evaluate((body) => (body.scrollTop = 60 * 40));
    await expect.poll(() => pinned.textContent()).toBe('Sans fournisseur');
    await page.getByTestId('table-body').evaluate((body) => (body.scrollTop = 150 * 40));
    await expect.poll(() => pinned.textContent()).toBe('Cycles Rhône');
    await page.close();
  });

  it('shows that the first rows are loading, not an empty list', async () => {
    const page = await openTable(1024, '&loading=1');
    await page.getByTestId('table-loading').getByText('Chargement').waitFor();
    expect(await page.locator('[role="table"]').getAttribute('aria-busy')).toBe('true');
    await page.close();
  });
});
