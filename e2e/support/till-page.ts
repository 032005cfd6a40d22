import type { Page } from 'playwright-core';
import { adoptRegister, freshTill, signInAndPickShop, type TillSuite } from './till-suite.ts';

/** A call of the service from inside the page, with the till's own session and register. */
export function callFromPage<T>(page: Page, serviceUrl: string, path: string, body?: unknown): Promise<{ status: number; body: T }> {
  return page.evaluate(
    async ([url, path, body]) => {
      const headers: Record<string, string> = {
        Authorization: `Bearer ${sessionStorage.getItem('jwt')}`,
        'X-Register': localStorage.getItem('tarvo.caisse.registerToken') ?? '',
        'Content-Type': 'application/json',
      };
      const response = await fetch(`${url}${path}`, body === undefined ? { headers } : { method: 'POST', headers, body: JSON.stringify(body) });
      return { status: response.status, body: (await response.json()) as T };
    },
    [serviceUrl, path, body] as const,
  );
}

/**
 * A scanner: the code's keys 15 ms apart, then Enter. The page's clock stands still during the
 * burst, so a slow test machine cannot stretch the gaps into typing.
 */
export async function scan(page: Page, code: string) {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1_000);
  for (const key of code) {
    await page.keyboard.press(key);
    await page.clock.fastForward(15);
  }
  await page.keyboard.press('Enter');
  await page.clock.resume();
}

export interface ScannableArticle {
  id: string;
  name: string;
  barcode: string;
}

/** An article as `GET /products` lists it, with the fields that decide whether a scan sells it. */
export interface ListedArticle {
  readonly id: string;
  readonly name: string;
  readonly barcode: string | null;
  readonly type: string;
  readonly stock_qty: number | null;
  readonly price_cents: number | null;
  readonly vat_rate: number | null;
  readonly for_sale: boolean;
  readonly variants: readonly unknown[];
}

/** Articles a scanner can ring up as they are: counted and in stock, priced, rated, for sale, without sizes. */
export const scannableOf = <A extends ListedArticle>(listed: readonly A[]): (A & { barcode: string })[] =>
  listed.filter(
    (article): article is A & { barcode: string } =>
      article.type === 'consumable' && article.barcode !== null && (article.stock_qty ?? 0) > 0 && Boolean(article.price_cents) &&
      article.vat_rate !== null && article.for_sale && article.variants.length === 0,
  );

/** A fresh till signed in and adopted as the register "Comptoir". */
async function adoptedTill(suite: TillSuite) {
  const till = await freshTill(suite, '#/till');
  await signInAndPickShop(suite, till.page);
  await adoptRegister(till.page, 'Comptoir');
  return till;
}

/** Opens the drawer with 100,00 through the till's own dialog, offered while no session is open. */
export async function openDrawer(page: Page) {
  await page.getByTestId('closed-register-open').click();
  await page.getByTestId('open-session-float').fill('100');
  await page.getByTestId('open-session-confirm').click();
  await page.getByTestId('till-scan-field').waitFor();
}

async function withSession<T extends { page: Page }>(suite: TillSuite, till: T) {
  const current = await callFromPage<{ session: { id: string } }>(till.page, suite.standin.url, '/sessions/current');
  return { ...till, sessionId: current.body.session.id };
}

/** A fresh till at the counter, signed in, its drawer opened with 100,00 through the till's own dialog. */
export async function tillWithOpenDrawer(suite: TillSuite) {
  const till = await adoptedTill(suite);
  await openDrawer(till.page);
  return withSession(suite, till);
}

/** A fresh till at the counter, its drawer opened through the till's own dialog unless an earlier test left it open. */
export async function tillAtCounter(suite: TillSuite) {
  const till = await adoptedTill(suite);
  const closed = till.page.getByTestId('closed-register-open');
  await Promise.race([closed.waitFor(), till.page.getByTestId('till-scan-field').waitFor()]);
  if (await closed.isVisible()) await openDrawer(till.page);
  return withSession(suite, till);
}

/** The shop's articles a scanner can ring up as they are. */
export async function scannableArticles(page: Page, serviceUrl: string): Promise<ScannableArticle[]> {
  return scannableOf((await callFromPage<ListedArticle[]>(page, serviceUrl, '/products')).body);
}

/** Takes the focus out of any field: keys then land where the scanner's bursts are read. */
export async function leaveFields(page: Page) {
  await page.evaluate(() => (document.activeElement instanceof HTMLElement ? document.activeElement.blur() : undefined));
}

/** Scans each article from outside any field, where the scanner's bursts are read, and waits for its line. */
export async function scanOntoTicket(page: Page, articles: readonly ScannableArticle[]) {
  await leaveFields(page);
  for (const article of articles) {
    await scan(page, article.barcode);
    await page.getByTestId('ticket-line').filter({ hasText: article.name }).waitFor();
  }
}

/** Pays the whole ticket by card and waits for the sale to be recorded. */
export async function payByCard(page: Page) {
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-card').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
}

/** Scans the shop's first article a scanner can ring up and pays it by card, up to the recorded sale. */
export async function sellFirstArticleByCard(page: Page, serviceUrl: string) {
  const [article] = await scannableArticles(page, serviceUrl);
  await scanOntoTicket(page, [article!]);
  await payByCard(page);
}

/** Opens the payment and puts 5,00 of it in cash, leaving the rest to another tender; gives back the cash amount's field. */
export async function payFiveInCash(page: Page) {
  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  await page.getByTestId('tender-cash').click();
  const cash = page.getByTestId('payment-amount-cash');
  await cash.fill('5,00');
  await cash.press('Enter');
  return cash;
}

/** Opens the session from the top bar unless an earlier test left it open, then puts the first catalogue tile on the ticket. */
export async function firstTileOnOpenTill(page: Page) {
  await page.getByTestId('top-bar-session').waitFor();
  const openRegister = page.getByTestId('top-bar-open-register');
  if (await openRegister.isVisible()) {
    await openRegister.click();
    await page.getByTestId('open-session-float').fill('100');
    await page.getByTestId('open-session-confirm').click();
  }
  await page.getByTestId('catalogue-tile').first().click();
  await page.getByTestId('ticket-line').waitFor();
}
