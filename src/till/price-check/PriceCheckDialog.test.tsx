import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ProductRecord } from '@tarvo/caisse-core';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { serveFrom } from '../../testing/service-address.ts';
import '../../i18n';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';

const { PriceCheckDialog } = await import('./PriceCheckDialog');
const { adopt } = await import('../../services/session.service.ts');
const { setMoneyContext } = await import('../../money/money.ts');

let standin: RunningStandin;
let jersey: ProductRecord;
beforeAll(async () => {
  standin = await startStandin();
  serveFrom(standin.url);
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  const created = await standin.request('/products', {
    method: 'POST',
    token: standin.token(),
    body: JSON.stringify({ type: 'consumable', name: 'Maillot club', price_cents: 4_500, vat_rate: 20, barcode: '3700000000011', stock_qty: 0 }),
  });
  jersey = (await created.json()) as ProductRecord;
  await standin.request(`/products/${jersey.id}/variants`, {
    method: 'PUT',
    token: standin.token(),
    body: JSON.stringify({ variants: [{ label: 'M', barcode: '3700000000028', stock_qty: 3 }, { label: 'L', barcode: '3700000000035', stock_qty: 1 }] }),
  });
});
afterAll(() => standin.close());
beforeEach(() => {
  serveFrom(standin.url);
  adopt(standin.token(), 'fr');
});

function show(code: string | null, onAdd = vi.fn(() => true)) {
  const client = testQueryClient();
  const view = render(
    <QueryClientProvider client={client}>
      <PriceCheckDialog scan={code === null ? null : { code, serial: 1 }} customer={null} onAdd={onAdd} onClose={() => {}} />
    </QueryClientProvider>,
  );
  return { ...view, onAdd };
}

test('opens empty, then shows a scanned size preselected with its stock, and adds that size', async () => {
  const { rerender, onAdd } = show(null);
  expect(screen.getByText('Scannez ou cherchez un article', { selector: 'p, span, div' })).toBeTruthy();

  rerender(
    <QueryClientProvider client={testQueryClient()}>
      <PriceCheckDialog scan={{ code: '3700000000028', serial: 1 }} customer={null} onAdd={onAdd} onClose={() => {}} />
    </QueryClientProvider>,
  );
  const article = await screen.findByTestId('price-check-article');
  expect(within(article).getByText('Maillot club')).toBeTruthy();
  const sizes = within(screen.getByTestId('price-check-sizes')).getAllByRole('button');
  expect(sizes.map((button) => [button.textContent, button.getAttribute('aria-pressed')])).toEqual([
    ['M', 'true'],
    ['L', 'false'],
  ]);
  const here = screen.getByTestId('price-check-grid').querySelector('tr[data-row="here"]')!;
  expect([...here.querySelectorAll('td')].map((cell) => cell.textContent)).toEqual(['3', '1']);

  await userEvent.click(screen.getByTestId('price-check-add'));
  expect(onAdd).toHaveBeenCalledWith(expect.objectContaining({ id: jersey.id }), expect.objectContaining({ label: 'M' }));
});

test('an article with sizes scanned by its own code asks for a size before it can be added', async () => {
  show('3700000000011');
  await screen.findByTestId('price-check-article');
  expect(screen.getByText('Choisissez une taille')).toBeTruthy();
  expect(screen.getByTestId<HTMLButtonElement>('price-check-add').disabled).toBe(true);
});

test('a code unknown to the catalogue creates nothing and says so', async () => {
  const before = (standin.db.prepare('SELECT COUNT(*) AS n FROM products').get() as { n: number }).n;
  // Left unencoded, this code would walk the path to the jersey's own barcode.
  const code = '9999/../3700000000011';
  show(code);
  const unknown = await screen.findByTestId('price-check-unknown');
  expect(unknown.textContent).toContain(`Code ${code} inconnu`);
  expect(unknown.textContent).toContain('Rien n’a été créé. Scannez un autre article.');
  expect((standin.db.prepare('SELECT COUNT(*) AS n FROM products').get() as { n: number }).n).toBe(before);
});

test('a lookup that cannot reach the service asks to check the connection', async () => {
  // A loopback port nothing listens on.
  serveFrom('http://127.0.0.1:9');
  show('3700000000028');
  const failed = await screen.findByTestId('price-check-failed');
  expect(failed.textContent).toBe('Lecture du code 3700000000028 impossible. Vérifiez la connexion, puis scannez à nouveau.');
});

test('a failed availability read keeps the price part usable', async () => {
  const realFetch = globalThis.fetch;
  const sent = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) =>
    String(input).endsWith('/availability') ? Promise.resolve(new Response('{"message":"UNAVAILABLE"}', { status: 503 })) : realFetch(input, init),
  );
  show('3700000000028');
  await screen.findByText('Le stock des autres boutiques n’a pas pu être lu.');
  expect(screen.getByTestId('price-check-article').textContent).toContain('45,00');
  expect(screen.getByTestId<HTMLButtonElement>('price-check-add').disabled).toBe(false);
  sent.mockRestore();
});

test('typing two characters lists matches; choosing one shows it', async () => {
  show(null);
  await userEvent.type(screen.getByTestId('price-check-search'), 'ma');
  const matches = await screen.findByTestId('price-check-matches');
  await userEvent.click(within(matches).getByText('Maillot club'));
  await waitFor(() => expect(screen.getByTestId('price-check-article')).toBeTruthy());
});

test('a size’s barcode typed or scanned into the search, then Enter, shows that article with the size chosen', async () => {
  show(null);
  const search = screen.getByTestId('price-check-search');
  await userEvent.type(search, '3700000000028');
  // The code also finds the article among the matches: Enter takes it as the article itself.
  await screen.findByTestId('price-check-matches');
  await userEvent.type(search, '{Enter}');
  const article = await screen.findByTestId('price-check-article');
  expect(within(article).getByText('Maillot club')).toBeTruthy();
  expect(within(screen.getByTestId('price-check-sizes')).getByRole('button', { pressed: true }).textContent).toBe('M');
});

test('a rule in force shows its price for everyone and the day it ends', async () => {
  const rule = {
    label: 'Soldes',
    priority: 0,
    active: true,
    phase: 'competing',
    definition: {
      scope: { kind: 'catalogue' },
      conditions: [{ kind: 'date_window', params: { from: null, to: '2099-12-31' } }],
      ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 2000 } } }] },
    },
  };
  const created = await standin.request(`/establishments/${standin.shop.establishmentId}/price-rules`, { method: 'POST', token: standin.token(), body: JSON.stringify(rule) });
  expect(created.status).toBe(201);
  show('3700000000028');
  const ruled = await screen.findByTestId('price-check-rule');
  expect(ruled.textContent).toContain('Aujourd\'hui, pour tous');
  expect(ruled.textContent).toContain('36,00');
  expect(ruled.textContent).toContain('Soldes jusqu\'au 31 décembre 2099.');
  standin.db.exec('DELETE FROM price_rule_versions; DELETE FROM price_rules;');
});
