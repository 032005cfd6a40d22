import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

// The stand-in offers the scripted messenger in place of the real one.
const suite = tillSuite({ standinEnv: { TARVO_STANDIN_MESSENGER: 'scripted' } });
// Screenshots for looking at by eye, kept out of the repository.
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the help centre answers a question, opens its article and reports it, in French then in English', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  // The sign-in screen offers help before anyone signs in.
  await page.getByTestId('help-launcher').filter({ hasText: "Besoin d'aide ?" }).waitFor();
  await page.screenshot({ path: `${artifacts}help-sign-in-fr.png` });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');

  // The top bar's help opens the help centre in the support section.
  await page.getByTestId('top-bar-help').click();
  const help = page.getByTestId('help-centre');
  await help.getByTestId('help-rubric').filter({ hasText: 'Vendre' }).waitFor();
  expect(page.url()).toMatch(/#\/settings\/support$/);

  await help.getByTestId('help-search').fill('Comment faire une remise ?');
  const outcome = page.waitForRequest((request) => /\/help\/ask\/[^/]+\/outcome$/.test(request.url()));
  await help.getByTestId('help-ask').click();
  const read = help.getByTestId('help-ask-read');
  await read.waitFor();
  expect(await help.textContent()).toContain('Faire une remise sur une ligne');
  await page.screenshot({ path: `${artifacts}help-answer-fr.png` });
  await read.click();
  await help.getByTestId('help-article-body').filter({ hasText: 'Plafond de remise' }).waitFor();
  expect(JSON.parse((await outcome).postData() ?? '{}')).toEqual({ outcome: 'opened' });
  await page.screenshot({ path: `${artifacts}help-article-fr.png` });

  // An article's reference link opens it in the help centre too.
  await help.getByTestId('help-see-also').filter({ hasText: 'Faire une première vente' }).click();
  await help.getByTestId('help-article-body').filter({ hasText: 'Ajouter les articles' }).waitFor();

  // In English, the interface and the articles follow.
  await help.getByTestId('help-search').fill('');
  await chooseLanguage(page, 'English');
  await help.getByTestId('help-rubric').filter({ hasText: 'Selling' }).waitFor();
  await help.getByTestId('help-search').fill('How do I close the day?');
  await help.getByTestId('help-ask').click();
  await help.getByTestId('help-ask-read').waitFor();
  await page.screenshot({ path: `${artifacts}help-answer-en.png` });
  await help.getByTestId('help-ask-read').click();
  await help.getByTestId('help-article-body').filter({ hasText: 'The Z closure' }).waitFor();
  await page.screenshot({ path: `${artifacts}help-article-en.png` });

  // An address naming an article opens it.
  await page.evaluate(() => (window.location.hash = '#/settings/support/compte%2Fmot-de-passe'));
  await help.getByTestId('help-article-body').filter({ hasText: 'Forgotten password' }).waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('the messenger: a visitor on the sign-in screen, then the signed-in user writing to the staff from an unanswered question', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.getByTestId('help-launcher').click();
  const messenger = page.getByTestId('scripted-messenger');
  await messenger.filter({ hasText: 'Bonjour visiteur' }).waitFor();
  await page.getByTestId('scripted-messenger-close').click();
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');

  await page.getByTestId('top-bar-help').click();
  const help = page.getByTestId('help-centre');
  // With the messenger running, the diagnostics offer to hand the report over through it.
  await page.getByTestId('diagnostics-send-to-support').waitFor();
  await help.getByTestId('help-search').fill('Mon imprimante fait du bruit');
  const chat = page.waitForRequest((request) => /\/help\/ask\/[^/]+\/outcome$/.test(request.url()));
  await help.getByTestId('help-ask').click();
  await help.getByTestId('help-ask-outcome').filter({ hasText: 'Aucun article ne répond à cette question.' }).waitFor();
  await help.getByTestId('help-ask-team').click();
  expect(JSON.parse((await chat).postData() ?? '{}')).toEqual({ outcome: 'chat' });
  // The conversation opens for the person signed in, with the question written in.
  await messenger.filter({ hasText: 'Bonjour Camille' }).waitFor();
  expect(await page.getByTestId('scripted-messenger-field').inputValue()).toBe('Mon imprimante fait du bruit');
  await page.getByTestId('scripted-messenger-send').click();
  await page.clock.fastForward(2000);
  await messenger.filter({ hasText: 'Un membre de l’équipe vous répond ici.' }).waitFor();
  await page.screenshot({ path: `${artifacts}help-messenger-fr.png` });

  // A reply that comes while the messenger is closed is counted on the top bar's help.
  await page.getByTestId('scripted-messenger-field').fill('Merci');
  await page.getByTestId('scripted-messenger-send').click();
  await page.getByTestId('scripted-messenger-close').click();
  await page.clock.fastForward(2000);
  await page.getByTestId('top-bar-help-unread').filter({ hasText: '1' }).waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
