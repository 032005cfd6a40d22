import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { fakeHost } from '../documents/testing/fake-host-platform.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { ExportJob, ExportJobPage } from './document-export.api.ts';
import type { ExportFilter } from './export-filter.ts';

const opener = vi.hoisted(() => vi.fn());
vi.mock('../accountant', () => ({ openAccountantSend: opener }));
sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { DocumentExportDialog } = await import('./DocumentExportDialog');
const { createDocumentExport } = await import('./document-export.api.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const BASE = '/establishments/shop/invoices/exports';
let plans: Record<string, PlannedAnswer | (() => PlannedAnswer)> = {};
const service = serveLoopbackForFile((request) => {
  const plan = plans[request.path];
  return typeof plan === 'function' ? plan() : (plan ?? { status: 404 });
});

const job = (patch: Partial<ExportJob>): ExportJob => ({
  id: 'job-1',
  status: 'ready',
  created_at: new Date().toISOString(),
  expires_at: '2027-01-03T10:00:00.000Z',
  from: '2026-11-30T23:00:00.000Z',
  to: '2026-12-31T22:59:59.999Z',
  filtered: false,
  included_count: 12,
  skipped_count: 0,
  ...patch,
});
const pageOf = (rows: ExportJob[], total = rows.length): PlannedAnswer => ({ status: 200, body: { rows, total, page: 1, page_size: 10 } satisfies ExportJobPage });
const previewOf = (count: number, max = 500): PlannedAnswer => ({ status: 200, body: { count, max, over_cap: count > max } });

beforeEach(() => {
  fakeHost.reset();
  opener.mockReset();
  plans = {
    'GET /users/me': { status: 200, body: { id: 'u1', role: 'manager', permissions: { can_issue_invoice: true, can_email_documents: true }, locale: 'fr' } },
    [`GET ${BASE}/preview`]: previewOf(12),
    [`GET ${BASE}`]: pageOf([]),
  };
});

const DECEMBER = { from: '2026-11-30T23:00:00.000Z', to: '2026-12-31T22:59:59.999Z' };
function showDialog(filter: ExportFilter = DECEMBER) {
  render(
    <QueryClientProvider client={testQueryClient()}>
      <DocumentExportDialog kind="invoices" filter={filter} onClose={() => {}} />
    </QueryClientProvider>,
  );
}
const confirm = () => screen.getByTestId('document-export-confirm') as HTMLButtonElement;
const scope = () => screen.getByTestId('document-export-scope');
const arrivedAt = (path: string) => service.arrived.filter((request) => request.path === path);

describe('the count', () => {
  test.each([
    ['a count within the cap', previewOf(1234, 5000), '1 234 pièces seront exportées.', false, false],
    ['a single document', previewOf(1), '1 pièce sera exportée.', false, false],
    ['nothing', previewOf(0), 'Aucune pièce à exporter avec ces filtres.', true, false],
    ['a count above the cap', previewOf(501, 500), '501 pièces correspondent à ces filtres.', true, true],
  ])('%s', async (_case, preview, text, disabled, warned) => {
    plans[`GET ${BASE}/preview`] = preview;
    showDialog();
    await waitFor(() => expect(scope().textContent?.replace(/\u202f/g, ' ')).toBe(text));
    expect(confirm().disabled).toBe(disabled);
    expect(screen.queryByTestId('document-export-over-cap')?.textContent ?? null).toBe(
      warned ? 'Un export contient au plus 500 pièces. Fermez cette fenêtre, réduisez la période ou ajoutez un filtre dans la liste, puis exportez à nouveau.' : null,
    );
  });

  test('a preview that fails says so and exports nothing', async () => {
    plans[`GET ${BASE}/preview`] = { status: 500 };
    showDialog();
    await waitFor(() => expect(scope().textContent).toContain('n’a pas pu être calculé'));
    expect(confirm().disabled).toBe(true);
  });

  test.each([
    ['a whole month', DECEMBER, 'Du 1 décembre 2026 au 31 décembre 2026', false],
    ['one day, narrowed by status', { from: '2026-12-14T23:00:00.000Z', to: '2026-12-15T22:59:59.999Z', status: ['refunded'] }, 'Le 15 décembre 2026', true],
    ['no lower bound', { to: DECEMBER.to, q: 'Vélo' }, 'Toutes les dates', true],
  ])('the period of %s, and whether the list narrows it', async (_case, filter, period, narrowed) => {
    showDialog(filter);
    expect(screen.getByTestId('document-export-period').textContent).toBe(period);
    expect(screen.queryByText('Filtres de la liste appliqués') !== null).toBe(narrowed);
  });
});

describe('creating a job', () => {
  test('two quick presses make one request; the new job comes first on page 1 and the total grows', async () => {
    const older = Array.from({ length: 10 }, (_, n) => job({ id: `old-${n}`, created_at: '2026-12-01T10:00:00.000Z' }));
    plans[`GET ${BASE}`] = pageOf(older, 14);
    plans[`POST ${BASE}`] = { status: 201, body: job({ id: 'new', status: 'pending', included_count: 0 }), delayMs: 150 };
    showDialog({ ...DECEMBER, status: ['standing', 'refunded'] });
    await waitFor(() => expect(confirm().disabled).toBe(false));
    await screen.findAllByTestId('document-export-job');
    // The list answers no more until the test is done, so what shows is the dialog's own update.
    plans[`GET ${BASE}`] = { status: 200, body: { rows: older, total: 14, page: 1, page_size: 10 }, delayMs: 60_000 };
    fireEvent.click(confirm());
    fireEvent.click(confirm());
    expect(confirm().textContent).toBe('Préparation…');
    await waitFor(() => expect(screen.getAllByTestId('document-export-job')[0]!.dataset.status).toBe('pending'));
    expect(arrivedAt(`POST ${BASE}`)).toHaveLength(1);
    expect(JSON.parse(arrivedAt(`POST ${BASE}`)[0]!.body)).toEqual({ ...DECEMBER, status: ['standing', 'refunded'] });
    expect(screen.getAllByTestId('document-export-job')).toHaveLength(10);
    expect(screen.getByText('Page 1 sur 2')).toBeTruthy();
    expect(screen.getByText('Le fichier est en préparation : cette liste se met à jour toute seule.')).toBeTruthy();
  });

  test.each([
    ['EXPORT_TOO_LARGE: 500', 'Trop de pièces pour un seul export.'],
    ['EXPORT_EMPTY', 'Aucune pièce à exporter avec ces filtres.'],
    ['SOMETHING_ELSE', 'L’export n’a pas pu être lancé. Réessayez.'],
  ])('a refusal %s reads as its text', async (message, text) => {
    plans[`POST ${BASE}`] = { status: 422, body: { message } };
    showDialog();
    await waitFor(() => expect(confirm().disabled).toBe(false));
    fireEvent.click(confirm());
    expect((await screen.findByTestId('document-export-error')).textContent).toContain(text);
  });

  test('a refusal without a message names the operation and the status', async () => {
    plans[`POST ${BASE}`] = { status: 502 };
    await expect(createDocumentExport('invoices', BASE, {})).rejects.toThrow('createDocumentExport: 502');
  });
});

describe('the recent jobs', () => {
  test('each row shows its state and facts; a ready one downloads through the document service or goes to the accountant', async () => {
    plans[`GET ${BASE}`] = pageOf([
      job({ id: 'ready', skipped_count: 2, filtered: true }),
      job({ id: 'failed', status: 'failed', from: null }),
      job({ id: 'expired', status: 'expired' }),
    ]);
    plans[`GET ${BASE}/ready/download`] = { status: 200, body: { url: 'http://localhost:9/files/zip', filename: 'factures_20261214-100000.zip' } };
    fakeHost.state.responses.set('http://localhost:9/files/zip', { status: 200, headers: [['Content-Type', 'application/zip']], body: new Uint8Array([0x50, 0x4b, 5, 6]) });
    showDialog();
    const [ready, failed, expired] = await screen.findAllByTestId('document-export-job');
    expect(within(ready!).getByTestId('document-export-job-status').textContent).toBe('Prêt');
    expect(ready!.textContent).toContain('Filtré');
    expect(ready!.textContent).toMatch(/Demandé le .+ · 12 PDF · Disponible jusqu'au 3 janvier 2027/);
    expect(ready!.textContent).toContain('2 factures manquent dans le ZIP (PDF absent). Leur liste est dans le tableau récapitulatif.');
    expect(failed!.textContent).toContain('Toutes les dates');
    expect(failed!.textContent).toContain('Cliquez sur « Exporter » pour relancer l’export.');
    expect(expired!.textContent).toContain('Expiré');
    expect(within(failed!).queryByTestId('document-export-download')).toBeNull();

    // The send waits for the viewer's rights, which may arrive after the rows.
    fireEvent.click(await within(ready!).findByTestId('document-export-send'));
    expect(opener).toHaveBeenCalledWith({ file: { source: 'invoices', source_id: 'ready' } });
    fireEvent.click(within(ready!).getByTestId('document-export-download'));
    await waitFor(() => expect(fakeHost.state.files.has('factures_20261214-100000.zip')).toBe(true));
    expect(fakeHost.state.revealed).toEqual([fakeHost.path('factures_20261214-100000.zip')]);
  });

  test('a job that is not ready after all says so and refreshes the list', async () => {
    plans[`GET ${BASE}`] = pageOf([job({ id: 'ready' })]);
    plans[`GET ${BASE}/ready/download`] = { status: 409, body: { message: 'EXPORT_NOT_READY: expired' } };
    showDialog();
    fireEvent.click(await screen.findByTestId('document-export-download'));
    await waitFor(() => expect(screen.getByTestId('document-export-download-error').textContent).toBe('Ce fichier n’est pas encore prêt. La liste a été mise à jour.'));
    await waitFor(() => expect(arrivedAt(`GET ${BASE}`)).toHaveLength(2));
  });

  test('any other download failure has its own text', async () => {
    plans[`GET ${BASE}`] = pageOf([job({ id: 'ready' })]);
    plans[`GET ${BASE}/ready/download`] = { status: 200, body: { url: 'http://localhost:9/files/gone', filename: 'x.zip' } };
    showDialog();
    fireEvent.click(await screen.findByTestId('document-export-download'));
    await waitFor(() => expect(screen.getByTestId('document-export-download-error').textContent).toBe('Le fichier n’a pas pu être téléchargé. Réessayez.'));
  });

  test('without the right to e-mail documents no row offers the accountant send', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'manager', permissions: { can_issue_invoice: true }, locale: 'fr' } };
    plans[`GET ${BASE}`] = pageOf([job({ id: 'ready' })]);
    showDialog();
    await screen.findByTestId('document-export-download');
    await waitFor(() => expect(arrivedAt('GET /users/me')).toHaveLength(1));
    expect(screen.queryByTestId('document-export-send')).toBeNull();
  });
});
