import { fireEvent, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';


const { renderSettingsSection } = await import('../settings/testing/render-section.tsx');
const { CustomerSignatureSettings } = await import('./CustomerSignatureSettings.tsx');
const { adopt } = await import('../services/session.service.ts');
const { queryKey } = await import('../services/query-keys.ts');

const standin = await serveStandinForFile();

const stored = () => (standin.db.prepare('SELECT customer_signature_enabled AS on_ FROM establishments WHERE id = ?').get(standin.shop.establishmentId) as { on_: number }).on_;

function renderSwitch() {
  return renderSettingsSection(<CustomerSignatureSettings />);
}

test('the switch is a draft until the page saves it: discard keeps the shop as it was, save stores it and the reply', async () => {
  const token = standin.token();
  adopt(token, 'fr');
  const client = renderSwitch();
  const toggle = await screen.findByTestId('customer-signature-switch');
  fireEvent.click(toggle);
  fireEvent.click(screen.getByTestId('settings-save-bar-discard'));
  expect(screen.queryByTestId('settings-save-bar-save')).toBeNull();
  expect(stored()).toBe(0);

  fireEvent.click(toggle);
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect(screen.queryByTestId('settings-save-bar-save')).toBeNull());
  expect(stored()).toBe(1);
  expect(client.getQueryData(queryKey('customerSignatureSettings', token))).toEqual({ customer_signature_enabled: true });
});

test('a refused save keeps the draft and says so', async () => {
  adopt(standin.token({ sub: standin.addUser('operator') }), 'fr');
  renderSwitch();
  fireEvent.click(await screen.findByTestId('customer-signature-switch'));
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await screen.findByText('Ce réglage n’a pas pu être enregistré. Réessayez dans un instant.');
  expect(screen.getByTestId('settings-save-bar-save')).toBeTruthy();
});
