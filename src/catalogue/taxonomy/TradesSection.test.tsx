import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import '../../i18n';
import { serveStandinForFile } from '../../testing/standin-for-file.ts';

const { TradesSection } = await import('./TradesSection');
const { adopt } = await import('../../services/session.service.ts');
const { TRADES_DRAFT_KEY } = await import('./trades-draft.ts');

const standin = await serveStandinForFile();
beforeEach(() => {
  sessionStorage.clear();
  standin.db.prepare("UPDATE establishments SET trades = '[\"bike\"]'").run();
});

function showSection(token = standin.token()) {
  adopt(token, 'fr');
  render(
    <QueryClientProvider client={testQueryClient()}>
      <TradesSection />
    </QueryClientProvider>,
  );
}
const storedTrades = () => JSON.parse((standin.db.prepare('SELECT trades FROM establishments').get() as { trades: string }).trades) as string[];
const box = (trade: string) => screen.getByTestId<HTMLInputElement>(`trade-${trade}`);

describe('trades setting', () => {
  it('keeps the ticks as a draft until saved, then saves them for the shop', async () => {
    showSection();
    await waitFor(() => expect(box('bike').checked).toBe(true));
    await userEvent.click(box('workshop'));
    expect(JSON.parse(sessionStorage.getItem(TRADES_DRAFT_KEY)!)).toEqual(['bike', 'workshop']);
    expect(storedTrades()).toEqual(['bike']);
    await userEvent.click(screen.getByTestId('trades-save'));
    await waitFor(() => expect(storedTrades()).toEqual(['bike', 'workshop']));
    expect(sessionStorage.getItem(TRADES_DRAFT_KEY)).toBeNull();
    await waitFor(() => expect(screen.getByTestId<HTMLButtonElement>('trades-save').disabled).toBe(true));
  });

  it('brings a draft back when the page is opened again, and discards it on request', async () => {
    sessionStorage.setItem(TRADES_DRAFT_KEY, JSON.stringify(['ski', 'rockets']));
    showSection();
    await waitFor(() => expect(box('ski').checked).toBe(true));
    expect(box('bike').checked).toBe(false);
    await userEvent.click(screen.getByTestId('trades-discard'));
    expect(box('bike').checked).toBe(true);
    expect(sessionStorage.getItem(TRADES_DRAFT_KEY)).toBeNull();
  });

  it('refuses an empty selection before asking the service', async () => {
    showSection();
    await waitFor(() => expect(box('bike').checked).toBe(true));
    await userEvent.click(box('bike'));
    await userEvent.click(screen.getByTestId('trades-save'));
    expect(screen.getByTestId('trades-error').textContent).toBe('Choisissez au moins une activité.');
    expect(storedTrades()).toEqual(['bike']);
  });

  it('tells an operator that only the owner changes the trades', async () => {
    showSection(standin.token({ sub: standin.addUser('operator', { can_sell: true }) }));
    await waitFor(() => expect(box('bike').checked).toBe(true));
    await userEvent.click(box('garden'));
    await userEvent.click(screen.getByTestId('trades-save'));
    await waitFor(() => expect(screen.getByTestId('trades-error').textContent).toBe('Seul le responsable de la boutique peut changer ses activités.'));
    expect(storedTrades()).toEqual(['bike']);
  });
});
