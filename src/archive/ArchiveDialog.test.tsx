import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { fakeHost } from '../documents/testing/fake-host-over-loopback.ts';
import { createArchive } from '../../standin/src/archive/exports.ts';
import { readZip } from '../../standin/src/testing/zip-reader.ts';
import { serveStandinForFile } from '../testing/standin-for-file.ts';

// The archive dialog against a real stand-in on loopback; files are saved in the fake host's
// Downloads, fetched from their signed addresses over loopback with no session token.
const standin = await serveStandinForFile();
// The send dialog is the accountant area's: what it is handed is checked here.
const opener = vi.hoisted(() => vi.fn());
vi.mock('../accountant', () => ({ openAccountantSend: opener }));

const { translations } = await import('../i18n');
await translations.loadNamespaces(['archive', 'accountant_send']);
const { ArchiveDialog } = await import('./ArchiveDialog');
const { adopt } = await import('../services/session.service.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterEach(() => {
  cleanup();
  fakeHost.reset();
  opener.mockReset();
  standin.db.prepare('DELETE FROM archive_exports').run();
});

const shop = standin.shop.establishmentId;
/** An archive kept by the service, `minutesAgo` old, ready unless said otherwise. */
function stored(firstDay: string, options: { minutesAgo?: number; status?: 'pending' | 'failed'; closure?: { closure_period_type: 'monthly' | 'yearly'; closure_number: number } } = {}) {
  const at = new Date(Date.now() - (options.minutesAgo ?? 10) * 60_000);
  const row = createArchive(standin.db, shop, { firstDay, lastDay: firstDay }, { userId: null, closure: options.closure ?? null }, at);
  if (options.status) standin.db.prepare('UPDATE archive_exports SET status = ?, ready_at = NULL WHERE id = ?').run(options.status, row.id);
  return row;
}

function show(token = standin.token(), days: { from: string; to: string } | null = { from: '2026-11-02', to: '2026-11-03' }) {
  adopt(token, 'fr');
  render(
    <QueryClientProvider client={testQueryClient()}>
      <ArchiveDialog days={days} onClose={() => {}} />
    </QueryClientProvider>,
  );
}

const rowTexts = () => screen.getAllByTestId('archive-row').map((row) => row.textContent);

test('a new archive comes first on page 1, which keeps 10 rows, and the total grows by one, from whatever page', async () => {
  for (let day = 1; day <= 10; day++) stored(`2026-10-${String(day).padStart(2, '0')}`, { minutesAgo: 60 - day });
  show();
  await waitFor(() => expect(screen.getAllByTestId('archive-row')).toHaveLength(10));
  expect(screen.queryByTestId('archive-page')).toBeNull();
  // The send shows once the user's rights are known.
  await waitFor(() => expect(rowTexts()[0]).toBe('Du 10/10/2026 au 10/10/2026ManuellePrêteTéléchargerEnvoyer au comptable'));

  fireEvent.click(screen.getByTestId('archive-export'));
  await waitFor(() => expect(rowTexts()[0]).toContain('Du 02/11/2026 au 03/11/2026'));
  expect(rowTexts()[0]).toContain('En cours');
  expect(screen.getAllByTestId('archive-row')).toHaveLength(10);
  expect(screen.getByTestId('archive-page').textContent).toBe('Page 1 sur 2');

  fireEvent.click(screen.getByTestId('archive-next'));
  await waitFor(() => expect(rowTexts()).toEqual([expect.stringContaining('Du 01/10/2026')]));
  fireEvent.change(screen.getByTestId('archive-start'), { target: { value: '2026-11-05' } });
  fireEvent.change(screen.getByTestId('archive-end'), { target: { value: '2026-11-05' } });
  fireEvent.click(screen.getByTestId('archive-export'));
  await waitFor(() => expect(screen.getByTestId('archive-page').textContent).toBe('Page 1 sur 2'));
  expect(rowTexts()[0]).toContain('Du 05/11/2026 au 05/11/2026');
  expect(rowTexts()[1]).toContain('Du 02/11/2026 au 03/11/2026');
  // The page 2 read again holds what page 1 pushed out.
  fireEvent.click(screen.getByTestId('archive-next'));
  await waitFor(() => expect(rowTexts()).toEqual([expect.stringContaining('Du 02/10/2026'), expect.stringContaining('Du 01/10/2026')]));
});

test('a pending archive is read again until it is ready, then downloads under its days’ name and goes to the accountant by reference', async () => {
  show();
  fireEvent.click(await screen.findByTestId('archive-export'));
  await waitFor(() => expect(rowTexts()[0]).toContain('En cours'));
  // The service makes it in 2 seconds; the list asks every 3.
  await waitFor(() => expect(rowTexts()[0]).toContain('Prête'), { timeout: 15_000 });
  const row = screen.getAllByTestId('archive-row')[0]!;

  fireEvent.click(within(row).getByTestId('archive-download'));
  await waitFor(() => expect(fakeHost.state.files.has('archive-2026-11-02-2026-11-03.zip')).toBe(true));
  const zip = Buffer.from(fakeHost.state.files.get('archive-2026-11-02-2026-11-03.zip')!);
  expect(readZip(zip).map((entry) => entry.name)).toEqual(['journal/entries.json', 'closures/closures.json', 'manifest.json']);

  fireEvent.click(within(row).getByTestId('archive-send'));
  const id = (standin.db.prepare('SELECT id FROM archive_exports').get() as { id: string }).id;
  expect(opener).toHaveBeenCalledWith({ file: { source: 'archive', source_id: id } });
}, 30_000);

test('rows tell their status and origin; only ready ones download', async () => {
  stored('2026-11-01', { minutesAgo: 30, closure: { closure_period_type: 'monthly', closure_number: 3 } });
  stored('2026-11-02', { minutesAgo: 20, status: 'failed' });
  stored('2026-11-03', { minutesAgo: 10, status: 'pending', closure: { closure_period_type: 'yearly', closure_number: 1 } });
  show(standin.token(), null);
  await waitFor(() =>
    expect(rowTexts()).toEqual([
    'Du 03/11/2026 au 03/11/2026Automatique · Clôture annuelle n°000001En cours',
    'Du 02/11/2026 au 02/11/2026ManuelleÉchouée',
      'Du 01/11/2026 au 01/11/2026Automatique · Clôture mensuelle n°000003PrêteTéléchargerEnvoyer au comptable',
    ]),
  );
});

test('without the export right the list and the export say they failed', async () => {
  show(standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) }));
  expect((await screen.findByTestId('archive-list-failed')).textContent).toBe('La liste n’a pas pu être chargée. Réessayez dans un instant.');
  fireEvent.click(screen.getByTestId('archive-export'));
  expect((await screen.findByTestId('archive-export-failed')).textContent).toBe('Erreur lors de la génération - réessayez');
});

test.each([
  ['an end after today', '2026-11-02', '2999-01-01'],
  ['a start after the end', '2026-11-03', '2026-11-02'],
  ['an empty day', '', '2026-11-02'],
])('the export waits for two days in order, none after today: %s', async (_case, start, end) => {
  show();
  fireEvent.change(screen.getByTestId('archive-start'), { target: { value: start } });
  fireEvent.change(screen.getByTestId('archive-end'), { target: { value: end } });
  expect((screen.getByTestId('archive-export') as HTMLButtonElement).disabled).toBe(true);
});
