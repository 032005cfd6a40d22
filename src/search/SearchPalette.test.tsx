import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveFrom } from '../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../testing/loopback-for-file.ts';
import { startLoopbackService, type PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

const { translations } = await import('../i18n');
const { namespacesOf } = await import('../i18n/on-demand-namespaces.ts');
const { NavigationProvider, useNavigation } = await import('../shell/navigation-state');
const { RecordPanelsProvider } = await import('../shell/record-panels');
const { visibilityContext } = await import('../settings/sections.ts');
const { SearchPalette } = await import('./SearchPalette');
const { formatRoute } = await import('../navigation/routes.ts');

let plan: PlannedAnswer = { status: 200, body: { hits: [], truncated: {} } };
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  await translations.loadNamespaces([...namespacesOf('frame')]);
  service = await startLoopbackService(() => plan);
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  plan = { status: 200, body: { hits: [], truncated: {} } };
  window.history.replaceState(null, '', '#/settings');
});

function Where() {
  return <output data-testid="where">{formatRoute(useNavigation().route)}</output>;
}

function renderPalette(training = false) {
  const viewer = { role: 'owner' as const };
  const access = { viewer, training, tarvoLinked: false, tradeInsOffered: false, built: new Set(['caisse', 'catalogue', 'sorties', 'settings'] as const) };
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={testQueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <SearchPalette access={access} visibility={visibilityContext(viewer, { training, desktopHost: false })} onClose={onClose} />
          <Where />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  return onClose;
}
const type = (text: string) => fireEvent.change(screen.getByTestId('search-input'), { target: { value: text } });
const searches = () => service.arrived.filter((request) => request.path === 'GET /search');
const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

describe('the search palette', () => {
  test('one character sends nothing; a long text is sent cut to its first 100 characters', async () => {
    renderPalette();
    type('a');
    await settle();
    expect(searches()).toEqual([]);
    type(`  ${'v'.repeat(150)}`);
    await waitFor(() => expect(searches()).toHaveLength(1));
    expect(new URL(searches()[0]!.url, 'http://x').searchParams.get('q')).toBe('v'.repeat(100));
  });

  test('in training, a receipt number is refused without a request; another text is asked', async () => {
    renderPalette(true);
    type('T-000042');
    expect(await screen.findByText(/ce numéro n’est pas recherché/)).toBeTruthy();
    await settle();
    expect(searches()).toEqual([]);
    type('casque');
    await waitFor(() => expect(searches()).toHaveLength(1));
  });

  test('a refusal of the service in training shows the refused state too; another error shows its message', async () => {
    plan = { status: 400, body: { message: 'TRAINING_DOCUMENT_NUMBER' } };
    renderPalette(true);
    type('0000042');
    expect(await screen.findByText(/ce numéro n’est pas recherché/)).toBeTruthy();
    plan = { status: 503, body: { message: 'SEARCH_UNAVAILABLE: try later' } };
    type('selle');
    expect(await screen.findByText('SEARCH_UNAVAILABLE: try later')).toBeTruthy();
  });

  test('hits show in their groups with "more"; Tab narrows the scope; Enter opens the selected hit', async () => {
    plan = {
      status: 200,
      body: {
        hits: [
          { kind: 'product', id: 'p-1', title: 'Casque route', subtitle: 'CAS-1' },
          { kind: 'customer', id: 'c-1', title: 'Casquette SARL', subtitle: null },
          { kind: 'lottery', id: 'x', title: 'ignored' },
        ],
        truncated: { product: true },
      },
    };
    renderPalette();
    type('cas');
    expect(await screen.findByTestId('search-row-product:p-1')).toBeTruthy();
    expect(screen.getByTestId('search-row-more:product')).toBeTruthy();
    expect(screen.queryByText('ignored')).toBeNull();

    const input = screen.getByTestId('search-input');
    fireEvent.keyDown(input, { key: 'Tab' }); // documents
    fireEvent.keyDown(input, { key: 'Tab' }); // customers
    expect(screen.queryByTestId('search-row-product:p-1')).toBeNull();
    expect(screen.getByTestId('search-row-customer:c-1')).toBeTruthy();
    fireEvent.keyDown(input, { key: 'Tab', shiftKey: true }); // documents
    fireEvent.keyDown(input, { key: 'Tab', shiftKey: true }); // all
    fireEvent.keyDown(input, { key: 'Tab', shiftKey: true }); // navigation: only local entries
    expect(screen.queryByTestId('search-row-customer:c-1')).toBeNull();
    fireEvent.keyDown(input, { key: 'Tab' }); // all again

    fireEvent.keyDown(input, { key: 'Enter' });
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('#/catalog/product/p-1'));
  });
});
