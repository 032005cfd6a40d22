import type { HelpArticle, HelpIndex } from '@tarvo/caisse-core';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { HelpCentre } = await import('./HelpCentre');
const { HELP_INDEX_STORAGE_KEY } = await import('./help-index-store.ts');

const entry = (ref: string, title: string, rubric: string) => ({ ref, title, rubric, short_answer: `${title} : la réponse courte.`, keywords: [], headings: [] });
const index: HelpIndex = {
  version: 'v1',
  entries: [entry('vendre/remise', 'Faire une remise', 'Vendre'), entry('vendre/vente', 'Première vente', 'Vendre'), entry('caisse/cloture', 'Clôturer la journée', 'Caisse')],
};
const article: HelpArticle = {
  ...index.entries[0]!,
  body: [
    { type: 'paragraph', inlines: [{ type: 'text', text: '<img src=x onerror="alert(1)"> reste du texte' }] },
    {
      type: 'paragraph',
      inlines: [
        { type: 'link', href: 'javascript:alert(1)', text: 'piège' },
        { type: 'link', href: 'file:///etc/passwd', text: 'fichier' },
        { type: 'link', href: 'https://help.tarvo.test/securite', text: 'conseils' },
      ],
    },
    { type: 'ref-link', ref: 'caisse/cloture' },
    { type: 'ref-link', ref: 'nulle/part' },
  ],
  see_also: ['vendre/vente', 'nulle/part'],
};

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
beforeEach(() => {
  plans = {};
  localStorage.clear();
});

function renderHelp() {
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <HelpCentre />
    </QueryClientProvider>,
  );
}
const rubricNames = () => screen.getAllByTestId('help-rubric').map((rubric) => rubric.textContent);
const indexRequests = () => service.arrived.filter((request) => request.path === 'GET /help/index');

test('a kept index is shown at once, asked again with its version, and kept by a 304', async () => {
  localStorage.setItem(HELP_INDEX_STORAGE_KEY, JSON.stringify(index));
  plans['GET /help/index'] = { status: 304, delayMs: 50 };
  renderHelp();
  // Drawn before any answer came.
  expect(rubricNames()).toEqual(['Vendre2 articles', 'Caisse1 article']);
  await waitFor(() => expect(indexRequests()).toHaveLength(1));
  expect(indexRequests()[0]!.ifNoneMatch).toBe('"v1"');
  await new Promise((resolve) => setTimeout(resolve, 100));
  expect(rubricNames()).toEqual(['Vendre2 articles', 'Caisse1 article']);
  expect(JSON.parse(localStorage.getItem(HELP_INDEX_STORAGE_KEY)!)).toEqual(index);
});

test.for<[string, string]>([
  ['a version that is no text', JSON.stringify({ ...index, version: 1 })],
  ['an entry with a field too many', JSON.stringify({ ...index, entries: [{ ...index.entries[0], score: 3 }] })],
  ['no JSON at all', '{'],
])('a kept value of another shape (%s) is ignored, and the answer takes its place', async ([, kept]) => {
  localStorage.setItem(HELP_INDEX_STORAGE_KEY, kept);
  plans['GET /help/index'] = { status: 200, body: { ...index, version: 'v2' } };
  renderHelp();
  expect(screen.getByText('Chargement de l’aide…')).toBeTruthy();
  await screen.findAllByTestId('help-rubric');
  expect(indexRequests()[0]!.ifNoneMatch).toBeUndefined();
  expect(JSON.parse(localStorage.getItem(HELP_INDEX_STORAGE_KEY)!).version).toBe('v2');
});

test('an article is drawn from its blocks: markup stays text, only web and mail links are links, unknown references are left out', async () => {
  localStorage.setItem(HELP_INDEX_STORAGE_KEY, JSON.stringify(index));
  plans['GET /help/index'] = { status: 304 };
  plans[`GET /help/articles/${encodeURIComponent('vendre/remise')}`] = { status: 200, body: article };
  renderHelp();
  fireEvent.click(screen.getAllByTestId('help-rubric')[0]!);
  fireEvent.click(screen.getAllByTestId('help-entry')[0]!);
  // The index's part at once, the body once it came.
  expect(within(screen.getByTestId('help-article')).getByText('Faire une remise : la réponse courte.')).toBeTruthy();
  const body = await screen.findByTestId('help-article-body');
  expect(body.querySelector('img')).toBeNull();
  expect(body.textContent).toContain('<img src=x onerror="alert(1)"> reste du texte');
  expect([...body.querySelectorAll('a')].map((link) => [link.textContent, link.getAttribute('href')])).toEqual([
    ['conseils', 'https://help.tarvo.test/securite'],
    ['Clôturer la journée', '#/settings/support/caisse%2Fcloture'],
  ]);
  expect(body.textContent).toContain('piège');
  expect(screen.getAllByTestId('help-see-also').map((link) => link.textContent)).toEqual(['Première vente']);

  // A reference opens its article; back returns to the one before.
  fireEvent.click(screen.getByText('Clôturer la journée'));
  expect(screen.getByTestId('help-back').textContent).toBe('Retour à l’article');
  fireEvent.click(screen.getByTestId('help-back'));
  expect(screen.getByTestId('help-back').textContent).toBe('Retour à l’aide');
});

test('searching filters the index here; a question answered shows its article, which leaves the results; opening it then closing reports opened only', async () => {
  localStorage.setItem(HELP_INDEX_STORAGE_KEY, JSON.stringify(index));
  plans['GET /help/index'] = { status: 304 };
  plans['POST /help/ask'] = {
    status: 200,
    body: { ask_id: 'a1', outcome: 'answered', ref: 'vendre/remise', title: 'Faire une remise', short_answer: 'Touchez la ligne.', alternatives: [] },
  };
  plans['POST /help/ask/a1/outcome'] = { status: 204 };
  plans[`GET /help/articles/${encodeURIComponent('vendre/remise')}`] = { status: 200, body: article };
  const view = renderHelp();
  const search = screen.getByTestId('help-search');
  fireEvent.change(search, { target: { value: 'fair' } });
  expect(screen.getAllByTestId('help-entry').map((found) => found.textContent)).toEqual(['Faire une remiseFaire une remise : la réponse courte.']);
  fireEvent.change(search, { target: { value: 'imprimante' } });
  expect(screen.getByTestId('help-no-result').textContent).toContain('Aucun article pour « imprimante »');

  fireEvent.change(search, { target: { value: 'faire une remise' } });
  fireEvent.click(screen.getByTestId('help-ask'));
  await screen.findByTestId('help-ask-read');
  expect(screen.queryAllByTestId('help-entry')).toEqual([]);
  fireEvent.click(screen.getByTestId('help-ask-read'));
  await screen.findByTestId('help-article-body');
  view.unmount();
  await waitFor(() => expect(service.arrived.filter((request) => request.path === 'POST /help/ask/a1/outcome')).toHaveLength(1));
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(service.arrived.filter((request) => request.path === 'POST /help/ask/a1/outcome').map((request) => JSON.parse(request.body))).toEqual([{ outcome: 'opened' }]);
});
