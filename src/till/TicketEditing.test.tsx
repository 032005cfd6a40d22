import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import type { ProductRecord } from '@tarvo/caisse-core';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { openDrawer, serveStandinAtRegister } from '../testing/standin-for-file.ts';
import { serveFrom } from '../testing/service-address.ts';
import { freePort } from '../../e2e/support/free-port.ts';

// The till screen against a real stand-in on loopback: an operator whose discounts stop at 10 %,
// an open drawer, and articles from the service's catalogue.
const { standin, till } = await serveStandinAtRegister();
const cashier = standin.addUser('operator', { can_sell: true });
const cashierToken = standin.token({ sub: cashier });
sessionStorage.setItem('jwt', cashierToken);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { TillScreen } = await import('./TillScreen');
const { adopt } = await import('../services/session.service.ts');
const { tillTicket } = await import('./ticket/till-ticket.ts');
const { tillSubmission } = await import('./payment/submission-store.ts');
const { IDLE_SUBMISSION } = await import('./payment/sale-submission.ts');
const { addArticle, addPack, packDraftOf } = await import('./ticket/cart.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

await openDrawer(standin, till, 10_000);

async function article(name: string, priceCents: number): Promise<ProductRecord> {
  const created = await standin.request('/products', {
    method: 'POST',
    token: standin.token(),
    body: JSON.stringify({ type: 'consumable', name, price_cents: priceCents, vat_rate: 20, stock_qty: 20 }),
  });
  expect(created.status).toBe(201);
  return (await created.json()) as ProductRecord;
}
const tyre = await article('Pneu route', 4_500);
const bell = await article('Sonnette', 500);

const setCap = (percent: number | null) => standin.db.prepare('UPDATE memberships SET discount_max_pct = ? WHERE user_id = ?').run(percent, cashier);

beforeEach(() => {
  setCap(10);
  standin.db.exec('DELETE FROM price_rule_versions; DELETE FROM price_rules;');
  adopt(cashierToken, 'fr');
  tillTicket.reset();
});
afterEach(() => tillSubmission.set(IDLE_SUBMISSION));

function putOnTicket(...articles: ProductRecord[]) {
  let ticket = tillTicket.getState().ticket;
  for (const entry of articles) {
    const added = addArticle(ticket, entry, null);
    if (!added.ok) throw new Error(`refused: ${entry.name}`);
    ticket = added.ticket;
  }
  act(() => tillTicket.replaceTicket(ticket));
}

async function showTill() {
  renderScreen(<TillScreen />);
  await screen.findByTestId('ticket-total');
  // The viewer's ceiling is known once the pay button reads the whole ticket.
  await waitFor(() => expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(false));
}

const lineNamed = (name: string) => screen.getAllByTestId('ticket-line').find((line) => within(line).getByTestId('edit-line').textContent === name)!;
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const applyDisabled = (testId: string) => (screen.getByTestId(testId) as HTMLButtonElement).disabled;

async function openEditor(name: string) {
  fireEvent.click(within(lineNamed(name)).getByTestId('edit-line'));
  return screen.findByTestId('line-editor');
}

test('a typed price is the line’s own: the rule goes; a label equal to the article’s name is no label; bad prices are refused as typed', async () => {
  const rule = { label: 'Promo', priority: 0, active: true, phase: 'competing', definition: { scope: { kind: 'catalogue' }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } } };
  const posted = await standin.request(`/establishments/${standin.shop.establishmentId}/price-rules`, { method: 'POST', token: standin.token(), body: JSON.stringify(rule) });
  expect(posted.status).toBe(201);
  putOnTicket(tyre);
  await showTill();
  await waitFor(() => expect(within(lineNamed('Pneu route')).getByText('Promo')).toBeTruthy());
  expect(within(lineNamed('Pneu route')).getByTestId('line-amount').textContent).toBe('40,50\u202f€');

  await openEditor('Pneu route');
  expect((screen.getByTestId('line-editor-price') as HTMLInputElement).value).toBe('40,50');
  for (const [typed, refusal] of [
    ['-5', 'Un montant ne peut pas être négatif.'],
    ['1,234', 'Séparateur ambigu : écrivez par exemple 1234,50 ou 1,50.'],
    ['douze', 'Ce n’est pas un montant : écrivez par exemple 12,50.'],
    ['12,5,0', 'Ce n’est pas un montant : écrivez par exemple 12,50.'],
    ['12,5051', 'Trop de décimales pour cette monnaie.'],
    ['', 'Indiquez un prix.'],
  ]) {
    type('line-editor-price', typed!);
    expect(screen.getByTestId('line-editor-price-error').textContent).toBe(refusal);
    expect(applyDisabled('line-editor-apply')).toBe(true);
  }
  type('line-editor-price', '41,90');
  type('line-editor-label', 'Pneu offert au club');
  fireEvent.click(screen.getByTestId('line-editor-apply'));

  const edited = lineNamed('Pneu offert au club');
  expect(within(edited).queryByText('Promo')).toBeNull();
  expect(within(edited).getByText('Prix manuel')).toBeTruthy();
  expect(within(edited).getByTestId('line-amount').textContent).toBe('41,90\u202f€');
  const [line] = tillTicket.getState().ticket.cart;
  expect(line).toMatchObject({ unit_ttc_cents: 4_190, priceOrigin: 'manual', rulePrice: null, customLabel: 'Pneu offert au club' });

  await openEditor('Pneu offert au club');
  type('line-editor-label', '  Pneu route ');
  fireEvent.click(screen.getByTestId('line-editor-apply'));
  expect(lineNamed('Pneu route')).toBeTruthy();
  expect(tillTicket.getState().ticket.cart[0]).not.toHaveProperty('customLabel');
  // The price typed before stays the line's own: the rule does not come back.
  expect(within(lineNamed('Pneu route')).queryByText('Promo')).toBeNull();
});

test('a price typed below the catalogue’s counts against the ceiling as a discount would; one above does not', async () => {
  putOnTicket(tyre);
  await showTill();
  await openEditor('Pneu route');
  // 10 % of the tyre's 45,00 € is 4,50 €.
  type('line-editor-price', '40,49');
  expect(screen.getByTestId('line-editor-price-error').textContent).toBe(
    'Plafond dépassé : au total vous pouvez accorder 4,50\u202f€ sur ce ticket (10\u202f%). Les remises saisies font 4,51\u202f€.',
  );
  expect(applyDisabled('line-editor-apply')).toBe(true);
  // Said once, at the price that caused it.
  expect(screen.queryByTestId('line-discount-refusal')).toBeNull();
  for (const allowed of ['40,50', '52,00']) {
    type('line-editor-price', allowed);
    expect(screen.queryByTestId('line-editor-price-error')).toBeNull();
    expect(applyDisabled('line-editor-apply')).toBe(false);
  }
  type('line-editor-price', '40,50');
  fireEvent.click(screen.getByTestId('line-editor-apply'));
  expect(applyDisabled('pay')).toBe(false);
  // No discount is left to grant on top of the typed price.
  fireEvent.click(screen.getByTestId('ticket-discount-open'));
  type('ticket-discount-value', '1');
  expect(applyDisabled('ticket-discount-apply')).toBe(true);
});

test('a ticket whose total is 0 is recorded with no tender line', async () => {
  const gift = await article('Autocollant offert', 0);
  putOnTicket(gift);
  await showTill();
  fireEvent.click(screen.getByTestId('pay'));
  await waitFor(() => expect(applyDisabled('record-sale')).toBe(false));
  fireEvent.click(screen.getByTestId('record-sale'));
  await screen.findByTestId('sale-success');
  const sale = standin.db.prepare('SELECT id, total_ttc_cents FROM sales ORDER BY created_at DESC LIMIT 1').get() as { id: string; total_ttc_cents: number };
  expect(sale.total_ttc_cents).toBe(0);
  expect(standin.db.prepare('SELECT count(*) AS n FROM sale_payments WHERE sale_id = ?').get(sale.id)).toEqual({ n: 0 });
});

test('a line discount is checked as typed, against its line and against the ceiling of the whole ticket', async () => {
  putOnTicket(tyre, bell);
  await showTill();
  await openEditor('Pneu route');
  for (const [kind, typed, refusal] of [
    ['percent', '150', 'Une remise ne peut pas dépasser 100 % de la ligne.'],
    ['amount', '60', 'Remise supérieure au total de cette ligne (45,00\u202f€).'],
    ['percent', '0', 'Veuillez saisir un montant strictement positif.'],
    ['percent', 'dix', 'Veuillez saisir un montant strictement positif.'],
    // 20 % of 45,00 € is 9,00 €; 10 % of the ticket's 50,00 € is 5,00 €.
    ['percent', '20', 'Plafond dépassé : au total vous pouvez accorder 5,00\u202f€ sur ce ticket (10\u202f%). Les remises saisies font 9,00\u202f€.'],
  ]) {
    fireEvent.click(screen.getByTestId(`line-discount-${kind}`));
    type('line-discount-value', typed!);
    expect(screen.getByTestId('line-discount-refusal').textContent).toBe(refusal);
    expect(applyDisabled('line-editor-apply')).toBe(true);
  }
  fireEvent.click(screen.getByTestId('line-discount-amount'));
  type('line-discount-value', '4,50');
  expect(screen.queryByTestId('line-discount-refusal')).toBeNull();
  expect(screen.getByTestId('line-editor-total').textContent).toBe('40,50\u202f€');
  fireEvent.click(screen.getByTestId('line-editor-apply'));
  expect(within(lineNamed('Pneu route')).getByTestId('line-amount').textContent).toBe('40,50\u202f€');
  expect(screen.getByTestId('ticket-total').textContent).toContain('45,50');
  expect(tillTicket.getState().ticket.cart[0]!.lineDiscount).toEqual({ type: 'amount', value: 450 });

  // Removing it leaves the line at its price.
  await openEditor('Pneu route');
  fireEvent.click(screen.getByTestId('line-discount-remove'));
  fireEvent.click(screen.getByTestId('line-editor-apply'));
  expect(tillTicket.getState().ticket.cart[0]!.lineDiscount).toBeNull();
});

test('a pack takes its discount as one line, checked against what its components sell for', async () => {
  const pack = { ...tyre, id: 'pack-entretien', name: 'Pack entretien', type: 'pack' as const, pack: { pricing_mode: 'components' as const, slots: [{ name: 'Pneu', quantity: 1, options: [] }, { name: 'Sonnette', quantity: 1, options: [] }] } };
  const added = addPack(tillTicket.getState().ticket, packDraftOf(pack, [tyre, bell].map((product) => ({ product, priceOverrideCents: null, extraCents: 0 }))));
  if (!added.ok) throw new Error('pack refused');
  act(() => tillTicket.replaceTicket(added.ticket));
  await showTill();
  fireEvent.click(screen.getByTestId('edit-pack-discount'));
  await screen.findByTestId('line-editor');
  fireEvent.click(screen.getByTestId('line-discount-amount'));
  type('line-discount-value', '60');
  expect(screen.getByTestId('line-discount-refusal').textContent).toBe('Remise supérieure au total de cette ligne (50,00 €).');
  expect(applyDisabled('line-editor-apply')).toBe(true);
  fireEvent.click(screen.getByTestId('line-discount-percent'));
  type('line-discount-value', '10');
  fireEvent.click(screen.getByTestId('line-editor-apply'));
  expect(screen.getByTestId('edit-pack-discount').textContent).toBe('−10 %');
  expect(screen.getByTestId('ticket-total').textContent).toContain('45,00');
});

test('a percent above the cap is refused as typed; a discount that stops fitting holds the pay button until it is removed', async () => {
  putOnTicket(tyre, bell);
  await showTill();
  fireEvent.click(screen.getByTestId('ticket-discount-open'));
  type('ticket-discount-value', '15');
  expect(screen.getByTestId('ticket-discount-refusal').textContent).toBe('Plafond dépassé : vous pouvez accorder 10\u202f% maximum (5,00\u202f€ sur ce ticket).');
  expect(applyDisabled('ticket-discount-apply')).toBe(true);

  fireEvent.click(screen.getByTestId('ticket-discount-amount'));
  type('ticket-discount-value', '5,00');
  expect(screen.queryByTestId('ticket-discount-refusal')).toBeNull();
  fireEvent.click(screen.getByTestId('ticket-discount-apply'));
  expect(screen.getByTestId('ticket-discount-amount').textContent).toBe('−5,00\u202f€');
  expect(screen.getByTestId('ticket-total').textContent).toContain('45,00');
  expect(applyDisabled('pay')).toBe(false);

  // The bell leaves: 5,00 € is now more than 10 % of the 45,00 € left.
  fireEvent.click(within(lineNamed('Sonnette')).getByRole('button', { name: 'Retirer un' }));
  expect(screen.getByTestId('ticket-discount-refused').textContent).toBe('Plafond dépassé : vous pouvez accorder 10\u202f% maximum (4,50\u202f€ sur ce ticket).');
  expect(applyDisabled('pay')).toBe(true);
  expect(screen.getByTestId('pay-blocked').textContent).toBe('La remise ne convient plus au ticket : corrigez-la avant d’encaisser.');

  fireEvent.click(screen.getByTestId('ticket-discount-remove'));
  expect(screen.queryByTestId('ticket-discount-refused')).toBeNull();
  expect(applyDisabled('pay')).toBe(false);
});

test('an account that may grant no discount is offered none, on the ticket or on its lines', async () => {
  setCap(null);
  putOnTicket(tyre);
  await showTill();
  expect(screen.queryByTestId('ticket-discount-open')).toBeNull();
  await openEditor('Pneu route');
  expect(screen.getByTestId('line-editor-label')).toBeTruthy();
  expect(screen.queryByTestId('line-discount-value')).toBeNull();
});

test('while a recording’s outcome is unknown nothing on the ticket can be edited', async () => {
  putOnTicket(tyre);
  await showTill();
  act(() => tillSubmission.set({ ...IDLE_SUBMISSION, status: 'outcome_unknown', key: 'k-1' }));
  expect(applyDisabled('ticket-discount-open')).toBe(true);
  await openEditor('Pneu route');
  expect(screen.getByTestId('line-editor-locked')).toBeTruthy();
  expect((screen.getByTestId('line-editor-price') as HTMLInputElement).disabled).toBe(true);
  expect(applyDisabled('line-editor-apply')).toBe(true);
});

test('a recorded sale closes the discount entry and clears what was typed in it', async () => {
  putOnTicket(tyre);
  await showTill();
  fireEvent.click(screen.getByTestId('ticket-discount-open'));
  type('ticket-discount-value', '10');
  fireEvent.click(screen.getByTestId('ticket-discount-apply'));
  fireEvent.click(screen.getByTestId('ticket-discount-edit'));
  type('ticket-discount-value', '7');

  fireEvent.click(screen.getByTestId('pay'));
  fireEvent.click(await screen.findByTestId('tender-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^0,00/));
  fireEvent.click(screen.getByTestId('record-sale'));
  await screen.findByTestId('sale-success');
  const sale = standin.db.prepare('SELECT adjustments, total_ttc_cents FROM sales ORDER BY created_at DESC LIMIT 1').get() as { adjustments: string; total_ttc_cents: number };
  expect(sale.total_ttc_cents).toBe(4_050);
  expect(JSON.parse(sale.adjustments)).toMatchObject([{ kind: 'manual_discount', percent: 10, amount_cents: 450 }]);

  expect(screen.queryByTestId('ticket-discount-panel')).toBeNull();
  putOnTicket(bell);
  fireEvent.click(screen.getByTestId('ticket-discount-open'));
  expect((screen.getByTestId('ticket-discount-value') as HTMLInputElement).value).toBe('');
});

test('after a recording without an answer, only the sale’s own refusal frees the ticket: a locked shop keeps it locked, and the retry records it once', async () => {
  putOnTicket(tyre);
  await showTill();
  fireEvent.click(screen.getByTestId('pay'));
  fireEvent.click(await screen.findByTestId('tender-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^0,00/));

  // The request goes out and no answer comes back.
  serveFrom(`http://127.0.0.1:${await freePort()}`);
  fireEvent.click(screen.getByTestId('record-sale'));
  await screen.findByTestId('retry-sale');
  const pending = JSON.parse(localStorage.getItem('tarvo.caisse.pendingSale')!) as { key: string };
  serveFrom(standin.url);

  const shopStatus = standin.db.prepare('UPDATE establishments SET operating_status = ? WHERE id = ?');
  shopStatus.run('inactive', standin.shop.establishmentId);
  try {
    fireEvent.click(screen.getByTestId('retry-sale'));
    await waitFor(() => expect(screen.getByTestId('payment-notice').textContent).toBe('Caisse verrouillée : contactez Tarvo pour la réactiver.'));
    expect(screen.getByTestId('retry-sale')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem('tarvo.caisse.pendingSale')!)).toMatchObject({ key: pending.key });
  } finally {
    shopStatus.run('active', standin.shop.establishmentId);
  }

  fireEvent.click(screen.getByTestId('retry-sale'));
  await screen.findByTestId('sale-success');
  expect(standin.db.prepare('SELECT count(*) AS n FROM sales WHERE idempotency_key = ?').get(pending.key)).toEqual({ n: 1 });
  expect(localStorage.getItem('tarvo.caisse.pendingSale')).toBeNull();
});

test('a card line typed above what is due is stopped at the panel with its own text, as cash would give change', async () => {
  putOnTicket(tyre);
  await showTill();
  fireEvent.click(screen.getByTestId('pay'));
  fireEvent.click(await screen.findByTestId('tender-card'));
  const card = await screen.findByTestId('payment-amount-card');
  fireEvent.change(card, { target: { value: '60,00' } });
  fireEvent.blur(card);
  await waitFor(() =>
    expect(screen.getByTestId('payment-gate').textContent).toBe('Les paiements dépassent le total de 15,00\u202f€ : seules les espèces rendent la monnaie. Corrigez le montant d’une ligne.'),
  );
  expect(applyDisabled('record-sale')).toBe(true);
  fireEvent.click(screen.getByTestId('reduce-overpaid'));
  await waitFor(() => expect(applyDisabled('record-sale')).toBe(false));
});
