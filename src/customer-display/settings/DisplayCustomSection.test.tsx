import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { serveStandinForFile } from '../../testing/standin-for-file.ts';

// The section against a real stand-in on loopback: the owner's draft, its checks, the save and the preview.
const standin = await serveStandinForFile();

await import('../../i18n');
const { renderSettingsSection } = await import('../../settings/testing/render-section.tsx');
const { translations } = await import('../../i18n');
const { namespacesOf } = await import('../../i18n/on-demand-namespaces');
await translations.loadNamespaces(namespacesOf('settings'));
const { DisplayCustomSection } = await import('./DisplayCustomSection');
const { settingsDrafts } = await import('../../settings/settings-drafts.ts');
const { adopt } = await import('../../services/session.service.ts');
afterEach(() => {
  cleanup();
  settingsDrafts.set('customerDisplay.edits', null);
});

function renderSection(token: string) {
  act(() => adopt(token, 'fr'));
  renderSettingsSection(<DisplayCustomSection />);
}
const field = (name: string) => screen.getByTestId(`display-custom-${name}`) as HTMLInputElement;
const type = (name: string, text: string) => fireEvent.change(field(name), { target: { value: text } });
const stored = async () => (await (await standin.request('/establishments/me/customer-display', { token: standin.token() })).json()) as Record<string, unknown>;
const previewText = () => screen.getByTestId('display-preview-screen').shadowRoot?.textContent ?? '';

test('the owner types an address without scheme, is asked for its caption, then saves both through the page bar', async () => {
  renderSection(standin.token());
  await screen.findByTestId('display-custom-editor');
  expect(field('offer_self_entry').getAttribute('aria-checked')).toBe('true');

  type('review_url', 'avis.example/cycles');
  fireEvent.blur(field('review_url'));
  expect(field('review_url').value).toBe('https://avis.example/cycles');
  expect(await screen.findByText('Ajoutez une légende sous le QR code.')).toBeTruthy();

  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect((screen.getByTestId('settings-save-bar-save') as HTMLButtonElement).disabled).toBe(false));
  expect((await stored()).review_url).toBeNull();

  type('review_caption', 'Votre avis compte');
  type('welcome_line_1', 'Bonjour à vous');
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());
  expect(await stored()).toMatchObject({ welcome_line_1: 'Bonjour à vous', review_url: 'https://avis.example/cycles', review_caption: 'Votre avis compte' });
});

test('an invalid address blocks the save and says why once the field is left', async () => {
  renderSection(standin.token());
  await screen.findByTestId('display-custom-editor');
  type('review_url', 'http://avis.example');
  expect(screen.queryByText('L’adresse doit commencer par https:// et ne pas contenir d’espace.')).toBeNull();
  fireEvent.blur(field('review_url'));
  expect(screen.getByText('L’adresse doit commencer par https:// et ne pas contenir d’espace.')).toBeTruthy();
});

test('the counter shows from 80 %, typing stops at the limit, and the draft survives leaving the section', async () => {
  renderSection(standin.token());
  await screen.findByTestId('display-custom-editor');
  type('thanks_message', 'm'.repeat(31));
  expect(screen.queryByTestId('display-custom-counter-thanks_message')).toBeNull();
  type('thanks_message', 'm'.repeat(45));
  expect(field('thanks_message').value).toHaveLength(40);
  expect(screen.getByTestId('display-custom-counter-thanks_message').textContent).toBe('40 / 40');
  cleanup();
  renderSection(standin.token());
  await screen.findByTestId('display-custom-editor');
  expect(field('thanks_message').value).toHaveLength(40);
  expect(screen.getByTestId('settings-save-bar')).toBeTruthy();
});

test('the preview draws the draft with the display page’s screens, on the tab of the focused field', async () => {
  renderSection(standin.token());
  await screen.findByTestId('display-custom-editor');
  type('welcome_line_1', 'Salut les cyclistes');
  await waitFor(() => expect(previewText()).toContain('Salut les cyclistes'));
  fireEvent.focus(field('thanks_message'));
  type('thanks_message', 'À la prochaine');
  expect(screen.getByTestId('display-preview').dataset.tab).toBe('thanks');
  await waitFor(() => expect(previewText()).toContain('À la prochaine'));
  act(() => field('offer_receipt_qr').focus());
  expect(screen.getByTestId('display-preview').dataset.tab).toBe('ticket');

  fireEvent.click(screen.getByTestId('display-custom-reset'));
  expect([field('welcome_line_1').value, field('thanks_message').value, field('review_url').value]).toEqual(['', '', '']);
});

test('an operator reads the shop’s texts without editing them', async () => {
  renderSection(standin.token({ sub: standin.addUser('operator') }));
  expect(await screen.findByText('Seul le propriétaire peut modifier l’écran client.')).toBeTruthy();
  expect(screen.getByTestId('display-custom-value-welcome_line_2').textContent).toBe('-');
  expect(screen.getByTestId('display-custom-value-offer_self_entry').textContent).toBe('Activé');
  expect(screen.queryByTestId('display-custom-welcome_line_1')).toBeNull();
});
