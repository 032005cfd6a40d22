import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PrintHost } from './dispatch.ts';
import { createPrinterSettingsStore } from './printer-settings.ts';

const { renderSettingsSection } = await import('../settings/testing/render-section.tsx');
const { PrinterSection } = await import('./PrinterSection');

// A shop whose details have not loaded: the test job is the test page alone.
serveLoopbackForFile(() => ({ status: 404, body: { message: 'NOT_FOUND' } }));

/** The desktop host on Linux; its printer answers every job with `answer`. */
function linux(answer: string | null = null, queues = ['Comptoir_TM-T20']) {
  const jobs: Record<string, unknown>[] = [];
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    if (command === 'list_system_printers') return queues;
    jobs.push(args!);
    if (answer) throw new Error(answer);
    return null;
  });
  return { host: { setting: 'desktop', name: 'linux', invoke } as unknown as PrintHost, jobs };
}

function renderSection(host: PrintHost, stored: unknown) {
  const store = createPrinterSettingsStore(() => stored, () => {});
  renderSettingsSection(<PrinterSection host={host} store={store} />);
  return store;
}
const saveBar = () => fireEvent.click(screen.getByTestId('settings-save-bar-save'));
const typeInto = (testId: string, text: string) => fireEvent.change(screen.getByTestId(testId), { target: { value: text } });

test('an emptied port is tried as 0, refused by the printer as misconfigured, and saved as 9100', async () => {
  const { host, jobs } = linux('PRINTER_ADDRESS_INVALID');
  const store = renderSection(host, { link: 'network', host: '10.0.0.9', port: 9101 });
  expect(screen.queryByTestId('printer-browser-note')).toBeNull();
  typeInto('printer-port', '');
  fireEvent.click(screen.getByTestId('printer-test'));
  expect(await screen.findByText('L’imprimante n’est pas réglée correctement. Vérifiez la connexion ci-dessus.')).toBeTruthy();
  expect(jobs[0]!.target).toEqual({ kind: 'network', host: '10.0.0.9', port: 0 });

  saveBar();
  await waitFor(() => expect(store.get().port).toBe(9100));
  expect((screen.getByTestId('printer-port') as HTMLInputElement).value).toBe('9100');
  await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());
});

test('a code table the printer cannot hold stays as typed and is refused: nothing is saved with it', async () => {
  const { host } = linux();
  const store = renderSection(host, { link: 'network', host: '10.0.0.9', codeTable: 19 });
  typeInto('printer-code-table', '300');
  expect((screen.getByTestId('printer-code-table') as HTMLInputElement).value).toBe('300');
  expect(screen.getByTestId('printer-code-table-refused').textContent).toBe('Au plus 255 : ce nombre ne peut pas être gardé.');
  typeInto('printer-port', '9101');
  saveBar();
  await waitFor(() => expect((screen.getByTestId('settings-save-bar-save') as HTMLButtonElement).disabled).toBe(false));
  expect(store.get()).toMatchObject({ codeTable: 19 });
  typeInto('printer-code-table', '30');
  saveBar();
  await waitFor(() => expect(store.get()).toMatchObject({ codeTable: 30, port: 9101 }));
});

test('a blank address says why nothing can be printed yet', () => {
  renderSection(linux().host, { link: 'network', host: '' });
  expect(screen.getByTestId('printer-test-incomplete').textContent).toBe('Renseignez l’adresse ou choisissez l’imprimante pour pouvoir imprimer.');
  expect(screen.getByTestId('printer-test').getAttribute('aria-disabled')).toBe('true');
  typeInto('printer-host', '192.168.1.50');
  expect(screen.queryByTestId('printer-test-incomplete')).toBeNull();
});

test('the queues of this computer are offered beside the stored one, then the choice is saved', async () => {
  const store = renderSection(linux().host, { link: 'system', queue: 'Ancienne_imprimante' });
  fireEvent.click(screen.getByTestId('printer-queue'));
  await waitFor(() => expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['Comptoir_TM-T20', 'Ancienne_imprimante']));
  fireEvent.click(screen.getByRole('option', { name: 'Comptoir_TM-T20' }));
  saveBar();
  await waitFor(() => expect(store.get()).toMatchObject({ link: 'system', queue: 'Comptoir_TM-T20' }));
});

test('a computer without printers says so, and USB is not offered in a browser', async () => {
  renderSection(linux(null, []).host, { link: 'system' });
  expect(await screen.findByText('Aucune imprimante trouvée sur cet ordinateur.')).toBeTruthy();
  screen.getByTestId('printer-link-system');
  cleanup();
  renderSection({ setting: 'browser', name: 'browser', invoke: vi.fn() } as unknown as PrintHost, { link: 'network', host: 'p' });
  expect(screen.getByTestId('printer-browser-note')).toBeTruthy();
  expect(screen.queryByTestId('printer-link-system')).toBeNull();
  expect(screen.queryByTestId('printer-test-incomplete')).toBeNull();
});
