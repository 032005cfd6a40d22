import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, expect, test } from 'vitest';
import { randomUUID } from 'node:crypto';
import { serveStandinForFile } from '../testing/standin-for-file.ts';

// The segment views against a real stand-in on loopback, which cannot count quotes.
const standin = await serveStandinForFile();
const ownerToken = standin.token();
sessionStorage.setItem('jwt', ownerToken);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { SegmentsScreen } = await import('./SegmentsScreen');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const shop = standin.shop.establishmentId;
const hasEmail = { match: 'all', items: [{ kind: 'condition', field: 'has_email', operator: 'is_true' }] };
function storeSegment(name: string, definition: unknown): string {
  const id = randomUUID();
  standin.db
    .prepare('INSERT INTO customer_segments (id, establishment_id, name, definition, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)')
    .run(id, shop, name, JSON.stringify(definition), '2026-12-01T10:00:00.000Z', '2026-12-01T10:00:00.000Z');
  return id;
}

beforeEach(() => {
  adopt(ownerToken, 'fr');
  standin.db.prepare('DELETE FROM customer_segments').run();
});

function showScreen(route: Parameters<typeof formatFragment>[0]) {
  window.location.hash = formatFragment(route, {});
  renderScreen(<SegmentsScreen />);
}

test('a segment the service cannot count is marked in the list, without a count, and opens in the editor', async () => {
  const user = userEvent.setup();
  const id = storeSegment('Relances', { match: 'all', items: [{ kind: 'condition', field: 'open_quote', operator: 'is_true' }, hasEmail.items[0]] });
  showScreen({ screen: 'clients', view: 'segments' });
  const row = await screen.findByTestId('segment-row');
  expect(within(row).getByTestId('segment-unavailable').textContent).toBe('Contient une condition indisponible');
  expect(row.textContent).toContain('—');

  await user.click(within(row).getByTestId('segment-edit'));
  await waitFor(() => expect(window.location.hash).toContain(id));
});

test('the editor shows an unavailable condition with only its removal, and counts once it is gone', async () => {
  const user = userEvent.setup();
  const id = storeSegment('Relances', { match: 'all', items: [{ kind: 'condition', field: 'open_quote', operator: 'is_true' }, hasEmail.items[0]] });
  showScreen({ screen: 'clients', view: 'segment', segmentId: id });
  const unavailable = await screen.findByTestId('segment-condition-unavailable');
  expect(unavailable.textContent).toContain('Condition indisponible');
  expect(within(unavailable).queryByTestId('segment-operator')).toBeNull();
  expect(screen.getByTestId('segment-results').textContent).toContain('Retirez les conditions indisponibles pour compter et exporter.');

  await user.click(within(unavailable).getByTestId('segment-condition-remove'));
  await screen.findByTestId('segment-figures', {}, { timeout: 5000 });
  expect(screen.getByTestId('segment-figures').textContent).toContain('correspondent au segment');
});

test('a template the service cannot count stops the count at its answer and marks the condition', async () => {
  showScreen({ screen: 'clients', view: 'segment_new', template: 'quotes_to_follow_up' });
  expect(((await screen.findByTestId('segment-name')) as HTMLInputElement).value).toBe('Devis à relancer');
  const unavailable = await screen.findByTestId('segment-condition-unavailable', {}, { timeout: 5000 });
  expect(unavailable.textContent).toContain('Condition indisponible');
  expect(screen.queryByTestId('segment-count-failed')).toBeNull();
});

test('saving a name another segment has, whatever its case, says so', async () => {
  const user = userEvent.setup();
  storeSegment('Fidèles', hasEmail);
  showScreen({ screen: 'clients', view: 'segment_new', template: 'recent_buyers' });
  await user.clear(await screen.findByTestId('segment-name'));
  await user.type(screen.getByTestId('segment-name'), 'FIDÈLES');
  await user.click(screen.getByTestId('segment-save'));
  expect((await screen.findByTestId('segment-failure')).textContent).toBe('Un segment porte déjà ce nom.');
});

test('a duplicate takes the first free copy name, and the next one when the service finds it taken meanwhile', async () => {
  const user = userEvent.setup();
  const id = storeSegment('VIP', hasEmail);
  storeSegment('VIP (copie)', hasEmail);
  showScreen({ screen: 'clients', view: 'segment', segmentId: id });
  await screen.findByTestId('segment-duplicate');
  // Another till takes "VIP (copie 2)" after this one read the list.
  await new Promise((resolve) => setTimeout(resolve, 200));
  storeSegment('vip (copie 2)', hasEmail);
  await user.click(screen.getByTestId('segment-duplicate'));
  await waitFor(() => {
    const names = (standin.db.prepare('SELECT name FROM customer_segments').all() as { name: string }[]).map((row) => row.name);
    expect(names.sort()).toEqual(['VIP', 'VIP (copie)', 'VIP (copie 3)', 'vip (copie 2)'].sort());
  });
});
