import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, expect, test, vi } from 'vitest';
import { writeSchedule } from '../../standin/src/closures/schedule.ts';
import { appendEntry } from '../../standin/src/journal/chain.ts';
import { startStandin } from '../../standin/src/testing/fixture.ts';
import { editBehindTheService } from '../../standin/src/testing/sealed-rows.ts';
import { readZip } from '../../standin/src/testing/zip-reader.ts';
import { fakeHost } from '../documents/testing/fake-host';

// The training journals of the journal rail against a real stand-in on loopback; archives are
// saved in the fake host's Downloads, fetched from their signed addresses with no session token.
const standin = await startStandin();
const server = vi.hoisted(() => ({ base: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return server.base;
  },
}));
vi.mock('../platform', async () => {
  const host = (await import('../documents/testing/fake-host')).fakeHost;
  const fetchOverLoopback = async (url: string) => {
    const reply = await fetch(url);
    return { status: reply.status, statusText: reply.statusText, url, headers: [...reply.headers], body: new Uint8Array(await reply.arrayBuffer()) };
  };
  return { platform: new Proxy(host.platform, { get: (target, key) => (key === 'fetch' ? fetchOverLoopback : Reflect.get(target, key)) }) };
});
server.base = standin.url;
// The entries' table draws its rows through a virtual scroller, which the test document cannot lay out.
vi.stubGlobal('ResizeObserver', class {
  constructor(private readonly report: ResizeObserverCallback) {}
  observe(target: Element) {
    this.report([{ target, contentRect: { width: 860, height: 240 } } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
  }
  unobserve() {}
  disconnect() {}
});
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: (index: number) => number }) => {
    const items = Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize(index), size: estimateSize(index) }));
    return { getVirtualItems: () => items, getTotalSize: () => items.reduce((sum, item) => sum + item.size, 0), scrollOffset: 0, scrollToIndex: () => {} };
  },
}));

const { translations } = await import('../i18n');
await translations.loadNamespaces(['journal', 'training_journal']);
const { TrainingJournalsPanel } = await import('./TrainingJournalsPanel');
const { adopt } = await import('../services/session.service.ts');
const { usePermissions } = await import('../permissions/use-permissions.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const db = standin.db;
const shop = standin.shop.establishmentId;
const till = standin.addRegister('Comptoir');
let twin = '';
let trainingToken = '';

const seal = (establishmentId: string, amountTotalCents: number) =>
  db.transaction(() =>
    appendEntry(db, { establishmentId, terminalId: till.id, entryType: 'sale', occurredAt: new Date().toISOString(), amountTotalCents, operatorUserId: null, payload: {} }),
  )();
/** Sets the amount of a chain's first entry behind the service's back: anything but its sealed amount breaks the chain. */
const setFirstAmount = (establishmentId: string, amountTotalCents: number) =>
  editBehindTheService(db, ['journal_entries'], () =>
    db.prepare('UPDATE journal_entries SET amount_total_cents = ? WHERE establishment_id = ? AND sequence_number = 1').run(amountTotalCents, establishmentId),
  );

beforeAll(async () => {
  // Days end at midnight: entries sealed now then fall on today's date, whatever the hour the test runs.
  writeSchedule(db, shop, { closing_hour: 0, fiscal_year_start_month: 1, auto_daily_close: true });
  db.prepare('UPDATE establishments SET training_enabled = 1 WHERE id = ?').run(shop);
  const reply = await standin.request('/training/enter', { method: 'POST', token: standin.token(), body: JSON.stringify({ supervisor_user_id: standin.shop.ownerId }) });
  trainingToken = ((await reply.json()) as { training_token: string }).training_token;
  twin = (db.prepare('SELECT id FROM establishments WHERE training_twin_of = ?').get(shop) as { id: string }).id;
  db.prepare("UPDATE establishments SET created_at = '2026-10-05T09:00:00.000Z' WHERE id = ?").run(twin);
});
afterAll(() => standin.close());
afterEach(() => {
  cleanup();
  fakeHost.reset();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

function show(token = standin.token(), training = false) {
  adopt(token, 'fr');
  if (training) sessionStorage.setItem('tarvo.caisse.training', JSON.stringify({ token: trainingToken, supervisorName: 'Test owner' }));
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <TrainingJournalsPanel />
      <ViewerKnown />
    </QueryClientProvider>,
  );
}

/** Marks when the viewer's rights are known: the panel decides then whether to ask for the twins. */
function ViewerKnown() {
  return usePermissions().known ? <span data-testid="viewer-known" /> : null;
}
const viewerKnown = () => screen.findByTestId('viewer-known');

test.each([
  { who: 'an operator with every journal right', operator: true, training: false, shown: false },
  { who: 'an owner in training', operator: false, training: true, shown: false },
  { who: 'an owner outside training', operator: false, training: false, shown: true },
])('the training journals show for $who: $shown', async ({ operator, training, shown }) => {
  show(operator ? standin.token({ sub: standin.addUser('operator', { can_view_journal: true, can_export_journal: true }) }) : standin.token(), training);
  if (shown) expect((await screen.findByTestId('training-journal')).textContent).toBe(`${licence()}Créé le 05/10/2026aucune écriture`);
  else await viewerKnown();
  expect(screen.queryByTestId('training-journals') !== null).toBe(shown);
});

const licence = () => (db.prepare('SELECT licence_number FROM establishments WHERE id = ?').get(twin) as { licence_number: string }).licence_number;

test('a shop without twins shows no panel; one whose twins cannot be read says so', async () => {
  db.prepare('UPDATE establishments SET training_twin_of = NULL WHERE id = ?').run(twin);
  try {
    const asked = vi.spyOn(globalThis, 'fetch');
    show();
    await viewerKnown();
    await waitFor(() => expect(asked.mock.calls.some(([url]) => String(url).endsWith('/archive/training'))).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByTestId('training-journals')).toBeNull();
  } finally {
    db.prepare('UPDATE establishments SET training_twin_of = ? WHERE id = ?').run(shop, twin);
  }
  cleanup();
  vi.restoreAllMocks();
  const served = globalThis.fetch;
  vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) =>
    String(input).endsWith('/archive/training') ? Promise.resolve(new Response('{"message":"UNAVAILABLE"}', { status: 503 })) : served(input, init),
  );
  show();
  expect((await screen.findByTestId('training-journals-failed')).textContent).toBe('Impossible de charger les entraînements - réessayez');
  expect(screen.queryByTestId('training-journal')).toBeNull();
});

test('the dialog reads the twin’s own entries in the journal’s columns and verifies its chain apart from the shop’s', async () => {
  seal(twin, 1200);
  seal(twin, 3400);
  seal(shop, 900);
  setFirstAmount(shop, 1);
  db.prepare('UPDATE establishments SET retired_at = ? WHERE id = ?').run('2026-10-20T09:00:00.000Z', twin);
  try {
    show();
    const button = await screen.findByTestId('training-journal');
    expect(within(button).getByTestId('training-journal-retired').textContent).toBe('Retiré');
    expect(button.textContent).toMatch(/^ENT-TVC-\d{6}RetiréCréé le 05\/10\/20262 écritures · dernière le \d\d\/\d\d\/\d{4}$/);
    fireEvent.click(button);

    const dialog = await screen.findByTestId('training-journal-dialog');
    expect(within(dialog).getByText(`Entraînement ${licence()}`)).toBeTruthy();
    expect(within(dialog).getByText('Lecture seule. Ces écritures ne sont pas celles de votre journal.')).toBeTruthy();
    await waitFor(() => expect(within(dialog).getAllByTestId('training-journal-row')).toHaveLength(2));
    expect(within(dialog).getAllByTestId('training-journal-row').map((row) => row.textContent?.slice(0, 12))).toEqual(['2Comptoir', '1Comptoir'].map((text) => expect.stringContaining(text)));

    // The shop's own chain is broken; the twin's is not.
    fireEvent.click(within(dialog).getByTestId('training-journal-verify'));
    await waitFor(() => expect(within(dialog).getByTestId('journal-verify-verdict').textContent).toBe('Journal intègre2 écritures vérifiées'));

    setFirstAmount(twin, 1);
    fireEvent.click(within(dialog).getByTestId('training-journal-verify'));
    await waitFor(() => expect(within(dialog).getByTestId('journal-verify-verdict').textContent).toBe('Rupture détectéeUne écriture a été modifiée'));
    expect(within(dialog).queryByTestId('journal-verify-place')).toBeNull();
  } finally {
    db.prepare('UPDATE establishments SET retired_at = NULL WHERE id = ?').run(twin);
    setFirstAmount(twin, 1200);
    setFirstAmount(shop, 900);
  }
});

test('an export of the month is read again every 3 s until it is ready, then no more, and downloads under its training name', async () => {
  show();
  fireEvent.click(await screen.findByTestId('training-journal'));
  const dialog = await screen.findByTestId('training-journal-dialog');
  const start = (within(dialog).getByTestId('training-export-start') as HTMLInputElement).value;
  const end = (within(dialog).getByTestId('training-export-end') as HTMLInputElement).value;
  expect([start.slice(8), start.slice(0, 7)]).toEqual(['01', end.slice(0, 7)]);
  expect(await within(dialog).findByText('Aucun export pour l’instant.')).toBeTruthy();

  const exportsAsked = vi.spyOn(globalThis, 'fetch');
  fireEvent.click(within(dialog).getByTestId('training-export'));
  await waitFor(() => expect(within(dialog).getAllByTestId('training-export-row')[0]!.textContent).toContain('En cours'));
  // The service makes it in 2 seconds; the list asks every 3.
  await waitFor(() => expect(within(dialog).getAllByTestId('training-export-row')[0]!.textContent).toContain('Prête'), { timeout: 15_000 });
  const listReads = () => exportsAsked.mock.calls.filter(([url]) => String(url).includes('/exports?')).length;
  const readsWhenReady = listReads();
  expect(readsWhenReady).toBeGreaterThan(0);
  await new Promise((resolve) => setTimeout(resolve, 4_000));
  expect(listReads()).toBe(readsWhenReady);

  fireEvent.click(within(dialog).getByTestId('training-export-download'));
  const name = `archive-entrainement-${start}-${end}.zip`;
  await waitFor(() => expect(fakeHost.state.files.has(name)).toBe(true));
  const entries = JSON.parse(readZip(Buffer.from(fakeHost.state.files.get(name)!)).find((entry) => entry.name === 'journal/entries.json')!.data.toString('utf8')) as { establishment_id: string }[];
  expect(new Set(entries.map((entry) => entry.establishment_id))).toEqual(new Set([twin]));
}, 40_000);
