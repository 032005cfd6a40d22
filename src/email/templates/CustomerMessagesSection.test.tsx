import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../../i18n');
const { CustomerMessagesSection } = await import('./CustomerMessagesSection');

const items = () => [
  { kind: 'quote', enabled: true, paragraphs: { en: 'Here is your quote.' }, variables: [{ token: '{{first_name}}' }, { token: '{{number}}' }] },
  { kind: 'invoice', enabled: false, paragraphs: {}, default_locale: 'fr' },
  { kind: 'receipt', paragraphs: { fr: 'Merci !' } },
];
let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => {
  if (request.path === 'GET /customer-messages') return plans[request.path] ?? { status: 200, body: items() };
  return plans[request.path] ?? { status: 200, body: { kind: request.path.split('/').pop(), ...JSON.parse(request.body || '{}') } };
});
beforeEach(() => {
  plans = {};
});

function renderPage() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <CustomerMessagesSection />
    </QueryClientProvider>,
  );
}
const puts = () => service.arrived.filter((request) => request.path.startsWith('PUT')).map((request) => [request.path, JSON.parse(request.body)]);

test('a text only in English, with French the default, is summed up and marked so in the language picker', async () => {
  renderPage();
  expect(await screen.findByTestId('template-summary-quote')).toHaveProperty('textContent', 'Texte en : English');
  expect(screen.getByTestId('template-summary-invoice').textContent).toBe('Aucun texte');
  fireEvent.click(screen.getByTestId('template-edit-quote'));
  const dialog = screen.getByTestId('template-text-dialog');
  expect(within(dialog).getByText('Texte (Français)')).toBeTruthy();
  expect(within(dialog).getByText('Valeurs que le texte peut nommer : {{first_name}} {{number}}')).toBeTruthy();
  expect((within(dialog).getByTestId('template-default-language') as HTMLInputElement).disabled).toBe(true);
  fireEvent.click(within(dialog).getByTestId('template-language'));
  const labels = within(dialog).getAllByRole('option').map((option) => option.textContent);
  expect(labels.slice(0, 3)).toEqual(['Français · par défaut', 'English', 'Italiano · pas de mot']);
});

test('a switch applies at once; a refused one returns to where it was; off, the text cannot be edited', async () => {
  renderPage();
  await screen.findByTestId('template-summary-quote');
  expect((screen.getByTestId('template-edit-invoice') as HTMLButtonElement).disabled).toBe(true);

  fireEvent.click(screen.getByTestId('template-switch-invoice'));
  await waitFor(() => expect((screen.getByTestId('template-edit-invoice') as HTMLButtonElement).disabled).toBe(false));
  // The switch shows at once; its request may reach the service a moment later.
  await waitFor(() => expect(puts()).toEqual([['PUT /customer-messages/invoice', { enabled: true }]]));

  plans['PUT /customer-messages/quote'] = { status: 500, body: { message: 'INTERNAL' } };
  fireEvent.click(screen.getByTestId('template-switch-quote'));
  expect(await screen.findByTestId('template-error-quote')).toHaveProperty('textContent', 'Le réglage n’a pas pu être enregistré.');
  expect((screen.getByTestId('template-edit-quote') as HTMLButtonElement).disabled).toBe(false);
  expect(screen.queryByTestId('settings-save-bar')).toBeNull();
});

test('texts wait for the page save; a link is refused and the text stays held; a good text goes normalised', async () => {
  renderPage();
  await screen.findByTestId('template-summary-receipt');
  fireEvent.click(screen.getByTestId('template-edit-receipt'));
  fireEvent.change(screen.getByTestId('template-text'), { target: { value: 'Merci ! Suivez-nous sur www.boutique.fr' } });
  fireEvent.click(screen.getByTestId('template-text-done'));
  expect(screen.getByTestId('settings-save-bar').textContent).toContain('1 modification non enregistrée');

  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  expect(await screen.findByTestId('template-error-receipt')).toHaveProperty('textContent', 'Le texte ne peut contenir ni lien ni adresse e-mail.');
  expect(puts()).toEqual([]);
  fireEvent.click(screen.getByTestId('template-edit-receipt'));
  expect((screen.getByTestId('template-text') as HTMLTextAreaElement).value).toBe('Merci ! Suivez-nous sur www.boutique.fr');

  plans['PUT /customer-messages/receipt'] = { status: 503, body: { message: 'UNAVAILABLE' } };
  fireEvent.change(screen.getByTestId('template-text'), { target: { value: '  À bientôt au magasin.  ' } });
  fireEvent.click(screen.getByTestId('template-text-done'));
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect(screen.getByTestId('template-error-receipt').textContent).toBe('L’enregistrement a échoué. Le texte est conservé : recommencez.'));
  expect(screen.getByTestId('settings-save-bar')).toBeTruthy();

  delete plans['PUT /customer-messages/receipt'];
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());
  expect(puts().at(-1)).toEqual(['PUT /customer-messages/receipt', { paragraphs: { fr: 'À bientôt au magasin.' }, default_locale: 'fr' }]);
  expect(screen.getByTestId('template-summary-receipt').textContent).toBe('Texte en : Français');
});

test('a kind without a text of the shop shows the default one; a link, a bare domain included, or an unknown value is said at the field as it is typed', async () => {
  const defaults = { fr: 'Bonjour,\n\nVous trouverez ci-joint votre ticket {number}.' };
  plans['GET /customer-messages'] = { status: 200, body: [...items().slice(0, 2), { kind: 'receipt', paragraphs: {}, default_paragraphs: defaults }] };
  renderPage();
  expect(await screen.findByTestId('template-summary-receipt')).toHaveProperty('textContent', 'Texte par défaut');
  fireEvent.click(screen.getByTestId('template-edit-receipt'));
  const text = screen.getByTestId('template-text') as HTMLTextAreaElement;
  expect(text.placeholder).toBe(defaults.fr);
  const dialog = screen.getByTestId('template-text-dialog');
  const typings: [string, string][] = [
    ['Retrouvez-nous sur cycles-demo.fr', 'Le texte ne peut contenir ni lien ni adresse e-mail.'],
    ['Bonjour {inconnu},', '{inconnu} ne nomme aucune valeur. Valeurs possibles : {first_name} {number} {amount} {shop}'],
  ];
  for (const [typed, said] of typings) {
    fireEvent.change(text, { target: { value: typed } });
    expect(within(dialog).getByText(said)).toBeTruthy();
  }
  fireEvent.change(text, { target: { value: 'Bonjour {first_name},' } });
  expect(within(dialog).queryByText(/ne nomme aucune valeur/)).toBeNull();
});

test('typing a text back to the stored one, blanks aside, leaves nothing to save', async () => {
  renderPage();
  await screen.findByTestId('template-summary-receipt');
  fireEvent.click(screen.getByTestId('template-edit-receipt'));
  fireEvent.change(screen.getByTestId('template-text'), { target: { value: 'Merci ! et plus' } });
  expect(screen.getByTestId('settings-save-bar')).toBeTruthy();
  fireEvent.change(screen.getByTestId('template-text'), { target: { value: ' Merci !\n' } });
  expect(screen.queryByTestId('settings-save-bar')).toBeNull();
});
