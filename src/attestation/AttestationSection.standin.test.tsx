import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveStandinForFile } from '../testing/standin-for-file.ts';

// The attestation section against a real stand-in on loopback: what the owner signs is what the service holds.
const standin = await serveStandinForFile({ settings: { testRoutes: true } });
sessionStorage.setItem('jwt', standin.token());

await import('../i18n');
const { AttestationSection } = await import('./AttestationSection');
const { NavigationProvider } = await import('../shell/navigation-state');

const shop = standin.shop.establishmentId;
standin.db.prepare("UPDATE companies SET name = 'Cycles Test SAS', registration_number = '852741966'").run();
standin.db.prepare("UPDATE establishments SET registration_number = NULL, address_line1 = '1 rue Neuve', postal_code = '69002', city = 'Lyon' WHERE id = ?").run(shop);

const input = (field: string) => screen.getByTestId(`attestation-input-${field}`) as HTMLInputElement;
const type = (field: string, value: string) => fireEvent.change(input(field), { target: { value } });
const signButton = () => screen.getByTestId('attestation-sign') as HTMLButtonElement;
const blocker = () => screen.queryByTestId('attestation-blocker')?.textContent ?? null;

test('missing identity blocks signing; then the owner signs with the dates checked, and a new part 1 asks for the certification again', async () => {
  window.location.hash = '#/settings/attestation';
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <NavigationProvider access={null}>
        <AttestationSection />
      </NavigationProvider>
    </QueryClientProvider>,
  );
  await screen.findByTestId('attestation-missing-site_registration');
  expect((screen.getByTestId('attestation-sign-open') as HTMLButtonElement).disabled).toBe(true);

  standin.db.prepare("UPDATE establishments SET registration_number = '85274196600018' WHERE id = ?").run(shop);
  await client.invalidateQueries();
  await waitFor(() => expect((screen.getByTestId('attestation-sign-open') as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(screen.getByTestId('attestation-sign-open'));

  // The owner's name comes prefilled; the title has none.
  expect(input('signer_name').value).toBe('Test owner');
  expect(screen.getByTestId('attestation-field-signer_name').textContent).toContain('Pré-rempli, à vérifier');
  expect(blocker()).toBe('Renseignez tous les champs pour signer.');
  type('signer_title', ' Gérant ');
  type('acquired_on', '2026-03-01');
  type('in_use_since', '2026-02-01');
  expect(screen.getByTestId('attestation-field-in_use_since').textContent).toContain("La mise en service ne peut pas précéder l'acquisition.");
  expect(signButton().disabled).toBe(true);
  type('in_use_since', '2026-03-02');
  expect(blocker()).toBe('Cochez la case pour signer.');
  fireEvent.click(screen.getByTestId('attestation-certify'));
  expect(signButton().disabled).toBe(false);

  // A new part 1 published meanwhile: the service refuses, the state is read again and the certification is asked anew.
  await standin.request('/testing/attestation/version', { method: 'PUT', token: standin.token(), body: JSON.stringify({ version_id: 'att-2026-2', version_root: '2026.2', signed_on: '2026-06-01' }) });
  fireEvent.click(signButton());
  await screen.findByText("Une nouvelle version du volet 1 vient d'être publiée. Relisez-la avant de signer.");
  await waitFor(() => expect(blocker()).toBe('Cochez la case pour signer.'));
  expect(input('signer_title').value).toBe(' Gérant ');
  fireEvent.click(screen.getByTestId('attestation-certify'));
  fireEvent.click(signButton());

  await waitFor(() => expect(screen.queryByTestId('attestation-sign-dialog')).toBeNull());
  expect(screen.getByTestId('attestation-banner').textContent).toContain('Par Test owner, Gérant');
  const held = (await (await standin.request('/attestation', { token: standin.token() })).json()) as { status: string; history: { version_root: string; signer_title: string }[] };
  expect(held).toMatchObject({ status: 'signed', history: [{ version_root: '2026.2', signer_title: 'Gérant' }] });

  // "Corriger la signature" opens the dialog on the signed values: the edits were cleared.
  fireEvent.click(screen.getByTestId('attestation-correct'));
  expect(input('signer_title').value).toBe('Gérant');
  expect(input('in_use_since').value).toBe('2026-03-02');
});
