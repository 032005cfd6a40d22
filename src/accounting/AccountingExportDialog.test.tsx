import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { fakeHost } from '../documents/testing/fake-host-platform.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { Ventilation } from './accounting.api.ts';
import { FORMATS, VENTILATION } from './testing/ventilation-fixture.ts';

// The send dialog is the accountant area's: what it is handed is checked here.
const opener = vi.hoisted(() => vi.fn());
vi.mock('../accountant', () => ({ openAccountantSend: opener }));
sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { AccountingExportDialog } = await import('./AccountingExportDialog');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const DAYS = { from_day: '2026-12-01', to_day: '2026-12-03' };
let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404 });

const viewer = (permissions: Record<string, boolean>) => ({ status: 200, body: { id: 'u1', role: 'manager', permissions, name: 'Camille D.', locale: 'fr' } });
const withVentilation = (patch: Partial<Ventilation>): PlannedAnswer => ({ status: 200, body: { ...VENTILATION, ...patch } });
const refusedBy = (code: string): PlannedAnswer => ({ status: 409, body: { message: code } });
beforeEach(() => {
  fakeHost.reset();
  opener.mockReset();
  plans = {
    'GET /users/me': viewer({ can_export_journal: true, can_email_documents: true }),
    'GET /accounting/export/formats': { status: 200, body: FORMATS },
    'GET /accounting/ventilation': { status: 200, body: VENTILATION },
  };
});

const onClose = vi.fn();
function showDialog() {
  render(
    <QueryClientProvider client={testQueryClient()}>
      <AccountingExportDialog days={DAYS} onClose={onClose} />
    </QueryClientProvider>,
  );
}
const dialog = () => screen.getByTestId('accounting-export');
const download = () => screen.getByTestId('accounting-export-download') as HTMLButtonElement;
const send = () => screen.getByTestId('accounting-export-send') as HTMLButtonElement;
async function chooseFec() {
  fireEvent.click(await screen.findByTestId('accounting-format-fec'));
}

describe('the formats', () => {
  test('available formats are choices with their bracketed part apart, the others come later', async () => {
    showDialog();
    const fec = await screen.findByTestId('accounting-format-fec');
    expect(fec.querySelector('.tv-radio-card__label')?.textContent).toBe('FEC');
    expect(fec.querySelector('.tv-radio-card__hint')?.textContent).toBe('art. A47 A-1 du LPF');
    expect(screen.getByTestId('accounting-export-soon').textContent).toBe('Bientôt : Sage PNM, Cegid Quadra, QuickBooks');
    expect(screen.queryByTestId('accounting-format-sage_pnm')).toBeNull();
    expect(dialog().textContent).toContain('Choisissez d’abord un logiciel.');
    await screen.findByTestId('accounting-summary');
    expect(download().disabled).toBe(true);
    await chooseFec();
    expect(download().disabled).toBe(false);
    expect(dialog().textContent).not.toContain('Choisissez d’abord un logiciel.');
  });

  test('formats or a ventilation that fail to load say so, and nothing can be downloaded', async () => {
    plans['GET /accounting/export/formats'] = { status: 500 };
    plans['GET /accounting/ventilation'] = { status: 500 };
    showDialog();
    await screen.findByText('La liste des logiciels n’a pas pu être chargée.');
    await screen.findByText('Le récapitulatif de la période n’a pas pu être chargé.');
    expect(download().disabled).toBe(true);
  });
});

describe('the summary and the reconciliation', () => {
  test('rows show account, name, rate and exemption, with the total and the refunds', async () => {
    showDialog();
    const rows = (await screen.findAllByTestId('accounting-summary-row')).map((row) => row.textContent?.replace(/\s/g, ' '));
    expect(rows).toEqual(['707 · Ventes de marchandises · 20 %1 200,00 €', '7072 · 0 % · Exonéré · Livraison intracommunautaire300,00 €']);
    const summary = screen.getByTestId('accounting-summary').textContent!.replace(/\s/g, ' ');
    expect(summary).toContain('Total du chiffre d’affaires TTC1 500,00 €');
    expect(summary).toContain('Dont remboursements déduits24,00 €');
    expect(service.arrived.find((request) => request.path === 'GET /accounting/ventilation')?.url).toContain('from_day=2026-12-01&to_day=2026-12-03');
  });

  test('a matching period names its closures; warnings tell what the file leaves out', async () => {
    plans['GET /accounting/ventilation'] = withVentilation({
      unclassified: { ttc_cents: 1_500 },
      reconciliation: {
        ...VENTILATION.reconciliation!, status: 'warning', unsealed: { since_day: '2026-12-04', net_ttc_cents: 8_000 }, defects: [{ code: 'JOURNAL_ENTRY_ALTERED', severity: 'error', report: true, closure_number: 13 }],
      },
    });
    showDialog();
    const block = (await screen.findByTestId('accounting-reconciliation')).textContent!.replace(/\s/g, ' ');
    expect(block).toContain('Le fichier correspond à vos clôtures');
    expect(block).toContain('Écart avec les Z : 0,00 € · Z n°12 à n°14');
    expect(block).toContain('80,00 € encaissés depuis le 04/12/2026 ne sont pas dans ce fichier.');
    expect(block).toContain('Une anomalie a été relevée');
    expect(block).toContain('15,00 € d’articles sans catégorie sont comptés sur votre compte de ventes par défaut.');
    await chooseFec();
    expect(download().disabled).toBe(false);
    expect(send().disabled).toBe(false);
  });

  test('a refused reconciliation blocks the download and the send', async () => {
    plans['GET /accounting/ventilation'] = withVentilation({ reconciliation: { ...VENTILATION.reconciliation!, status: 'refused', diff_cents: 1_250 } });
    showDialog();
    expect((await screen.findByTestId('accounting-reconciliation')).textContent!.replace(/\s/g, ' ')).toContain('Écart avec les Z : 12,50 €. Ce fichier ne peut être ni téléchargé ni envoyé');
    await chooseFec();
    expect(download().disabled).toBe(true);
    expect(send().disabled).toBe(true);
  });

  test('a period with neither closures nor warnings shows no block', async () => {
    plans['GET /accounting/ventilation'] = withVentilation({ reconciliation: { ...VENTILATION.reconciliation!, closure_count: 0 } });
    showDialog();
    await screen.findByTestId('accounting-summary');
    expect(screen.queryByTestId('accounting-reconciliation')).toBeNull();
  });
});

describe('the file', () => {
  test('is saved under the name the service gives, else "export-comptable"', async () => {
    plans['GET /accounting/export'] = { status: 200, body: 'JournalCode', headers: { 'Content-Disposition': 'attachment; filename="FEC-20261201-20261203.txt"' } };
    showDialog();
    await chooseFec();
    await waitFor(() => expect(download().disabled).toBe(false));
    fireEvent.click(download());
    await waitFor(() => expect([...fakeHost.state.files.keys()]).toEqual(['FEC-20261201-20261203.txt']));
    expect(service.arrived.find((request) => request.path === 'GET /accounting/export')?.url).toContain('format=fec');

    plans['GET /accounting/export'] = { status: 200, body: 'x' };
    fireEvent.click(download());
    await waitFor(() => expect([...fakeHost.state.files.keys()]).toContain('export-comptable'));
  });

  test.for([
    ['NOTHING_TO_EXPORT', 'Aucune journée clôturée sur cette période.'],
    ['ACCOUNTING_MAPPING_MISSING', 'Complétez Réglages → Comptabilité, puis revenez ici.'],
    ['ACCOUNTING_EXPORT_IMBALANCED', 'Le fichier ne s’équilibre pas'],
    ['ACCOUNTING_EXPORT_Z_MISMATCH', 'Le fichier ne correspond pas aux cumuls de vos clôtures. Signalez-le à l’assistance Tarvo.'],
    ['INTERNAL', 'Le fichier n’a pas pu être produit. Réessayez.'],
  ] as const)('a refusal %s keeps the dialog open with its text', async ([code, text]) => {
    plans['GET /accounting/export'] = refusedBy(code);
    showDialog();
    await chooseFec();
    await waitFor(() => expect(download().disabled).toBe(false));
    fireEvent.click(download());
    expect((await screen.findByTestId('accounting-export-refusal')).textContent).toContain(text);
    expect(onClose).not.toHaveBeenCalled();
    expect(fakeHost.state.files.size).toBe(0);
  });

  test('the summary file is the ventilation CSV of the period', async () => {
    plans['GET /accounting/ventilation.csv'] = { status: 200, body: 'compte;ttc', headers: { 'Content-Disposition': 'attachment; filename="ventilation-2026-12.csv"' } };
    showDialog();
    fireEvent.click(await screen.findByTestId('accounting-export-summary'));
    await waitFor(() => expect([...fakeHost.state.files.keys()]).toEqual(['ventilation-2026-12.csv']));
  });

  test('the send hands the produced file to the accountant dialog', async () => {
    plans['GET /accounting/export'] = { status: 200, body: 'x', headers: { 'Content-Disposition': 'attachment; filename="FEC.txt"' } };
    showDialog();
    await chooseFec();
    await waitFor(() => expect(send().disabled).toBe(false));
    fireEvent.click(send());
    await waitFor(() => expect(opener).toHaveBeenCalledTimes(1));
    const [{ file }] = opener.mock.calls[0] as [{ file: { name: string; blob: Blob } }];
    expect(file.name).toBe('FEC.txt');
    expect(await file.blob.text()).toBe('"x"');
  });

  test('no send is offered to a user who may not e-mail documents', async () => {
    plans['GET /users/me'] = viewer({ can_export_journal: true });
    showDialog();
    await screen.findByTestId('accounting-summary');
    await waitFor(() => expect(service.arrived.some((request) => request.path === 'GET /users/me')).toBe(true));
    expect(within(dialog()).queryByTestId('accounting-export-send')).toBeNull();
  });
});
