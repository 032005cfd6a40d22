import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, beforeEach, expect, test } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { translations } from '../../i18n';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';
import { appendEntry } from '../../../standin/src/journal/chain.ts';

const { VerificationPanel } = await import('./VerificationPanel');
const { useChainIntact } = await import('../chain-verdict.ts');
const { adopt } = await import('../../services/session.service.ts');
const { setMoneyContext } = await import('../../money/money.ts');

let standin: RunningStandin;
let secondEntry: string;
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  await translations.loadNamespaces(['journal']);
  const till = standin.addRegister('Comptoir');
  const entries = [1, 2, 3].map(() =>
    standin.db.transaction(() =>
      appendEntry(standin.db, {
        establishmentId: standin.shop.establishmentId,
        terminalId: till.id,
        entryType: 'sale',
        occurredAt: new Date().toISOString(),
        amountTotalCents: 900,
        operatorUserId: null,
        payload: {},
      }),
    )(),
  );
  secondEntry = entries[1]!.id;
});
afterAll(() => standin.close());
beforeEach(() => {
  serveFrom(standin.url);
  adopt(standin.token(), 'fr');
});

function Badge() {
  return <span data-testid="badge">{useChainIntact() ? 'intact' : 'withdrawn'}</span>;
}

test('verifies the month, finds an altered entry at its place, withdraws the badge, and a new period clears the verdict', async () => {
  render(
    <>
      <VerificationPanel />
      <Badge />
    </>,
  );
  const run = screen.getByTestId('journal-verify-run');
  await userEvent.click(run);
  await waitFor(() => expect(screen.getByTestId('journal-verify-verdict').textContent).toBe('Journal intègre3 écritures vérifiées'));
  expect(screen.getByTestId('badge').textContent).toBe('intact');

  await standin.request('/testing/tamper', { method: 'POST', token: standin.token(), body: JSON.stringify({ log: 'journal', id: secondEntry, action: 'alter' }) });
  await userEvent.click(run);
  await waitFor(() => expect(screen.getByTestId('journal-verify-place').textContent).toBe('Caisse Comptoir · écriture n°2'));
  expect(screen.getByTestId('journal-verify-verdict').textContent).toContain('Une écriture a été modifiée');
  expect(screen.getByTestId('badge').textContent).toBe('withdrawn');

  fireEvent.change(screen.getByTestId('journal-verify-start'), { target: { value: '2020-01-01' } });
  expect(screen.queryByTestId('journal-verify-result')).toBeNull();
});

test('a refused request reads as a failure to retry', async () => {
  render(<VerificationPanel />);
  fireEvent.change(screen.getByTestId('journal-verify-start'), { target: { value: '2030-01-02' } });
  fireEvent.change(screen.getByTestId('journal-verify-end'), { target: { value: '2030-01-01' } });
  await userEvent.click(screen.getByTestId('journal-verify-run'));
  expect((await screen.findByTestId('journal-verify-error')).textContent).toBe('Erreur lors de la vérification - réessayez');
  expect(screen.queryByTestId('journal-verify-result')).toBeNull();
});
