import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { translations } from '../i18n';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { serveFrom } from '../testing/service-address.ts';
import { appendTechnicalEvent } from '../../standin/src/journal/technical-events.ts';
import { startLoopbackService } from '../testing/loopback-service.ts';

const { TechnicalEventsView } = await import('./TechnicalEventsView');
const { adopt } = await import('../services/session.service.ts');
const { setMoneyContext } = await import('../money/money.ts');

const standin = await serveStandinForFile();
beforeAll(async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  await translations.loadNamespaces(['closures', 'date_filter']);
});
beforeEach(() => {
  serveFrom(standin.url);
});

function show(token: string) {
  adopt(token, 'fr');
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <TechnicalEventsView />
    </QueryClientProvider>,
  );
}

test('without the right to export the journal the view is closed and asks for nothing', async () => {
  const operator = standin.addUser('operator', { can_view_journal: true });
  show(standin.token({ sub: operator }));
  expect((await screen.findByTestId('technical-events-denied')).textContent).toBe(
    "Accès réservéConsulter les événements techniques demande le droit d'exporter le journal.",
  );
  expect(screen.queryByTestId('technical-events')).toBeNull();
});

test('an empty month says so', async () => {
  show(standin.token());
  expect((await screen.findByTestId('technical-events-empty')).textContent).toContain('Aucun événement sur cette période');
});

test('the month reads 50 a page, newest first, with who did what and its details; another period starts on its first page', async () => {
  const shop = standin.shop.establishmentId;
  const base = Date.now() - 60 * 60_000;
  const gone = '00000000-0000-4000-8000-000000000000';
  for (let index = 0; index < 51; index += 1) {
    appendTechnicalEvent(standin.db, {
      establishmentId: shop,
      occurredAt: new Date(base + index * 1000).toISOString(),
      eventCode: index === 0 ? 'archive_failed' : 'clock_skew_detected',
      actorUserId: index === 0 ? gone : index === 50 ? standin.shop.ownerId : null,
      payload: index === 0 ? { attempts: 'two' } : { skew_seconds: -150 },
    });
  }
  show(standin.token());
  await waitFor(() => expect(screen.getByTestId('technical-events-count').textContent).toBe('51 événements'));
  const rows = screen.getAllByTestId('technical-event-row');
  expect(rows).toHaveLength(50);
  const cells = (row: HTMLElement) => within(row).getAllByRole('cell').map((cell) => cell.textContent);
  expect(cells(rows[0]!).slice(1)).toEqual(['Horloge décalée', expect.stringMatching(/\S/), '—', 'En retard de 3 minutes']);
  expect(cells(rows[0]!)[2]).not.toBe('Système');
  expect(cells(rows[1]!)[2]).toBe('Système');
  expect(screen.getByTestId('technical-events-page').textContent).toBe('Page 1 sur 2');

  await userEvent.click(screen.getByTestId('technical-events-next'));
  await waitFor(() => expect(screen.getByTestId('technical-events-page').textContent).toBe('Page 2 sur 2'));
  await waitFor(() => expect(screen.getAllByTestId('technical-event-row')).toHaveLength(1));
  expect(cells(screen.getByTestId('technical-event-row')).slice(1)).toEqual(["Échec d'archivage", 'Compte supprimé', '—', '—']);

  // Another period starts again from its first page.
  await userEvent.click(screen.getByTestId('period-button'));
  await userEvent.click(within(screen.getByTestId('period-panel')).getByRole('button', { name: 'Cette année' }));
  await waitFor(() => expect(screen.getByTestId('technical-events-page').textContent).toBe('Page 1 sur 2'));
  await waitFor(() => expect(screen.getAllByTestId('technical-event-row')).toHaveLength(50));
});

test('a failed load shows the banner and no table', async () => {
  const failing = await startLoopbackService(({ path }) =>
    path === 'GET /users/me' ? { status: 200, body: { id: 'owner', role: 'owner', locale: 'fr', permissions: {} } } : { status: 500, body: { message: 'INTERNAL_ERROR' } },
  );
  try {
    serveFrom(failing.url);
    show(standin.token());
    expect((await screen.findByTestId('technical-events-error')).textContent).toBe('Impossible de charger les événements. Réessayez.');
    expect(screen.queryByTestId('technical-events-table')).toBeNull();
  } finally {
    await failing.close();
  }
});
