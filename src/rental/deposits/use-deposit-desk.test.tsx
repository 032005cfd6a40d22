import { act, renderHook, waitFor } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { serveStandinAtRegister } from '../../testing/standin-for-file.ts';
import { createDisplayAccess } from '../../customer-display/controller/display-access.ts';
import { fakeDisplayLink } from '../../customer-display/controller/fake-display-link.ts';

// A card deposit against a real stand-in and its scripted terminal, on loopback, with the
// customer display's controller over a link the test reads.
const { standin, till } = await serveStandinAtRegister({ settings: { testRoutes: true } });
const { adopt } = await import('../../services/session.service.ts');
adopt(standin.token(), 'fr');
const { useDepositDesk } = await import('./use-deposit-desk.ts');
const { readDeposit } = await import('./deposits.api.ts');

const reader = await standin.request('/testing/card-terminal', {
  method: 'POST',
  token: standin.token(),
  body: JSON.stringify({ readers: [{ id: 'tmr_comptoir', label: 'Comptoir', default_for: [till.id] }] }),
});
expect(reader.status).toBe(200);

// The terminal reports the card after two reads, 1.5 s apart: a few seconds on a loaded machine.
const CARD_WAIT_LIMIT_MS = 15_000;

test('a card hold shows the card-wait screen until the terminal holds the card, then is released in progress and settles', { timeout: 30_000 }, async () => {
  const link = fakeDisplayLink();
  const display = createDisplayAccess({ setting: 'desktop', inTraining: () => false, createLink: () => link.link });
  display.use((controller) => {
    controller.setIdentity({ shop: { name: 'Boutique test', logoUrl: null }, money: { currency: 'EUR', locale: 'fr-FR', legalCountryCode: 'FR' } });
    controller.show({ type: 'idle' });
  });
  const refresh = vi.fn();
  const [orderId] = standin.shop.rentalOrderIds;
  const { result } = renderHook(() => useDepositDesk(orderId!, refresh, display));

  await act(() => result.current.desk.take({ orderId: orderId!, method: 'card_hold', amountCents: 30000, activeCautionIds: [] }));
  expect(link.shown()).toMatchObject({ type: 'card-wait', purpose: 'caution_hold', amountCents: 30000 });

  await waitFor(() => expect(result.current.lastEvent).toMatchObject({ kind: 'taken', deposit: { status: 'held', held_cents: 30000 } }), { timeout: CARD_WAIT_LIMIT_MS });
  expect(link.shown()).toMatchObject({ type: 'idle' });
  const id = (result.current.lastEvent as { deposit: { id: string } }).deposit.id;

  await act(() => result.current.desk.release(id));
  expect(result.current.lastEvent).toMatchObject({ kind: 'in_progress' });
  expect(await readDeposit(id)).toMatchObject({ status: 'released' });
  expect(refresh).toHaveBeenCalled();
});
