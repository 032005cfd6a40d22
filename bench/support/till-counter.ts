import type { Browser, Page } from 'playwright-core';
import type { StandinProcess } from '../../e2e/support/standin-process.ts';
import { callFromPage, scannableOf, type ListedArticle } from '../../e2e/support/till-page.ts';
import { adoptRegister, signInAndPickShop } from '../../e2e/support/till-suite.ts';

/** Loads the till in the page, signs in, takes the counter's register and opens its drawer with 100,00. */
export async function openTillAtCounter(page: Page, tillUrl: string, standin: StandinProcess, browser: Browser): Promise<void> {
  await page.goto(`${tillUrl}#/till`);
  await signInAndPickShop({ tillUrl, standin, browser }, page);
  await adoptRegister(page, 'Comptoir');
  const opened = await callFromPage(page, standin.url, '/sessions/open', { opening_float_cents: 10_000 });
  if (opened.status !== 201) throw new Error(`the register session did not open: ${opened.status}`);
}

/** The demo's counted, priced, barcoded articles, topped up with articles of our own to fill a ticket of `lines`. */
export async function ticketArticles(standin: StandinProcess, token: string, lines: number): Promise<ListedArticle[]> {
  const list = async () => scannableOf((await (await fetch(`${standin.url}/products`, { headers: { Authorization: `Bearer ${token}` } })).json()) as ListedArticle[]);
  const demo = (await list()).length;
  console.log(`${demo} demo articles, ${Math.max(0, lines - demo)} of the benchmark's own`);
  for (let index = demo; index < lines; index += 1) {
    const input = { type: 'consumable', name: `Article de banc ${index + 1}`, price_cents: 500 + index, vat_rate: 20, barcode: `29900000${String(index).padStart(4, '0')}`, stock_qty: 50 };
    await standin.callAs(token, '/products', input);
  }
  // The records as the service lists them, so a floor's lines carry every field the till's do.
  const articles = (await list()).slice(0, lines);
  if (articles.length !== lines) throw new Error(`only ${articles.length} articles can be scanned`);
  return articles;
}
