import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../../testing/loopback-service.ts';
import type { CorrectableSale } from './payment-correction-form.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../../i18n');
const { PaymentCorrectionForm } = await import('./PaymentCorrectionForm');
const { setMoneyContext } = await import('../../money');

// 50 € by card, 10 € cash that gave change: only the card line can move.
const sale: CorrectableSale = {
  id: 'sale-1',
  cash_session_id: 's1',
  cash_session_open: true,
  sale_closure: null,
  payments: [
    { method: 'card', payment_scheme: null, amount_cents: 5000, received_cents: null },
    { method: 'cash', payment_scheme: null, amount_cents: 1000, received_cents: 2000 },
  ],
};

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  plans = {
    'GET /payment-tenders': { status: 200, body: { tenders: [{ method: 'cash', payment_scheme: null }, { method: 'card', payment_scheme: null }] } },
    'GET /establishments/me': { status: 200, body: { id: 'shop', name: 'Atelier', currency: 'EUR', locale: 'fr', legal_country_code: 'FR' } },
  };
});

function renderForm(mode: 'correct' | 'regularise', over: Partial<CorrectableSale> = {}) {
  const onDone = vi.fn();
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <PaymentCorrectionForm sale={{ ...sale, ...over }} mode={mode} onDone={onDone} />
    </QueryClientProvider>,
  );
  return onDone;
}
const posted = (path: string) => service.arrived.filter((request) => request.path === path).map((request) => JSON.parse(request.body) as Record<string, unknown>);
const submit = () => screen.getByTestId('payment-correction-submit') as HTMLButtonElement;
const remainder = () => screen.getByTestId('payment-correction-remainder');

test('the remainder guides the split: locked lines apart, a new line holds what is left, and one press records once', async () => {
  plans['POST /sales/sale-1/payments'] = { status: 201, body: { journal_entry_id: 'e1' }, delayMs: 150 };
  const onDone = renderForm('correct');
  expect(screen.getByTestId('payment-correction-locked').textContent).toContain('Règlements non modifiables');
  expect(screen.getAllByTestId('payment-correction-line')).toHaveLength(1);
  expect((screen.getByTestId('payment-correction-remove-0') as HTMLButtonElement).disabled).toBe(true);
  expect(screen.getByTestId('payment-correction-rule').textContent).toBe('Les règlements sont identiques : rien à corriger.');
  expect(submit().disabled).toBe(true);

  fireEvent.change(screen.getByTestId('payment-correction-amount-0'), { target: { value: '35' } });
  expect([remainder().textContent, remainder().dataset.tone]).toEqual(['15,00\u202f€', 'warning']);
  expect(screen.getByTestId('payment-correction-rule').textContent).toBe('Le total des règlements doit rester égal à celui de la vente.');

  fireEvent.click(screen.getByTestId('payment-correction-add'));
  expect((screen.getByTestId('payment-correction-amount-1') as HTMLInputElement).value).toBe('15,00');
  expect([remainder().textContent, remainder().dataset.tone]).toEqual(['0,00\u202f€', 'success']);
  expect(screen.queryByTestId('payment-correction-rule')).toBeNull();
  // No invoice: only the plain correction is offered.
  expect(screen.queryByTestId('payment-correction-submit-invoice')).toBeNull();

  fireEvent.change(screen.getByTestId('payment-correction-reason'), { target: { value: ' Mauvaise touche ' } });
  fireEvent.click(submit());
  fireEvent.click(submit());
  await waitFor(() => expect(onDone).toHaveBeenCalledWith({ corrected: true, reissueInvoice: false }));
  const bodies = posted('POST /sales/sale-1/payments');
  expect(bodies).toHaveLength(1);
  expect(bodies[0]).toEqual({
    payments: [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: 3500 }, { method: 'cash', amount_cents: 1500 }],
    reason: 'Mauvaise touche',
    idempotency_key: expect.any(String),
  });
});

test('a refusal keeps the form open with its text, and a retry of the same correction keeps its key', async () => {
  plans['POST /sales/sale-1/payments'] = { status: 409, body: { message: 'PAYMENT_CORRECTION_DAY_SEALED' } };
  const onDone = renderForm('correct', { invoice: { id: 'i1', number: 'F-1' } });
  fireEvent.change(screen.getByTestId('payment-correction-amount-0'), { target: { value: '40' } });
  fireEvent.click(screen.getByTestId('payment-correction-add'));
  expect(screen.getByTestId('payment-correction-submit-invoice')).toBeTruthy();
  fireEvent.click(submit());
  expect((await screen.findByTestId('payment-correction-failure')).textContent).toBe('Cette journée est déjà clôturée : régularisez le moyen de paiement.');
  await waitFor(() => expect(submit().disabled).toBe(false));
  // A cheque banked meanwhile is told as such, not as a regularisation refused.
  plans['POST /sales/sale-1/payments'] = { status: 409, body: { message: 'CHEQUE_ALREADY_DEPOSITED: chq-1', cheque_id: 'chq-1' } };
  fireEvent.click(submit());
  await waitFor(() => expect(posted('POST /sales/sale-1/payments')).toHaveLength(2));
  await waitFor(() => expect(screen.getByTestId('payment-correction-failure').textContent).toBe('Ce chèque a déjà été remis en banque : son paiement ne peut plus être corrigé.'));
  const [first, second] = posted('POST /sales/sale-1/payments');
  expect(second!.idempotency_key).toBe(first!.idempotency_key);
  expect(onDone).not.toHaveBeenCalled();
});

test('a regularisation asks a reason of three characters, then shows before, after, the Z and the drawer before it is sent', async () => {
  plans['POST /sale/sale-1/payment-regularisations'] = { status: 201, body: { journal_entry_id: 'e2' } };
  const onDone = renderForm('regularise', { sale_closure: { period_type: 'daily', closure_number: 41 } });
  fireEvent.change(screen.getByTestId('payment-correction-amount-0'), { target: { value: '20' } });
  fireEvent.click(screen.getByTestId('payment-correction-add'));
  fireEvent.click(screen.getByTestId('payment-correction-method-1'));
  fireEvent.click(screen.getByRole('option', { name: 'Chèque' }));
  fireEvent.click(screen.getByTestId('payment-correction-regularise'));

  const confirm = () => screen.getByTestId('payment-regularisation-confirm') as HTMLButtonElement;
  fireEvent.change(screen.getByTestId('payment-regularisation-reason'), { target: { value: ' ab ' } });
  expect(confirm().disabled).toBe(true);
  fireEvent.change(screen.getByTestId('payment-regularisation-reason'), { target: { value: 'Erreur de moyen' } });
  fireEvent.click(confirm());
  const dialog = screen.getByTestId('payment-regularisation');
  expect(dialog.textContent).toContain('Une régularisation sera enregistrée dans le journal d’aujourd’hui, en référence au Z n°000041 :');
  expect(dialog.textContent).toContain('La caisse encore ouverte de cette opération est ajustée d’autant.');
  expect(screen.getByTestId('payment-regularisation-before').textContent).toContain('50,00');
  expect(screen.getByTestId('payment-regularisation-after').textContent).toContain('Chèque');
  fireEvent.click(confirm());
  await waitFor(() => expect(onDone).toHaveBeenCalledWith({ corrected: true, reissueInvoice: false }));
  expect(posted('POST /sale/sale-1/payment-regularisations')).toEqual([
    {
      previous: [{ method: 'card', amount_cents: 5000 }, { method: 'cash', amount_cents: 1000 }],
      next: [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: 2000 }, { method: 'check', amount_cents: 3000 }],
      reason: 'Erreur de moyen',
      expected_tier: 'regularise_drawer',
      idempotency_key: expect.any(String),
    },
  ]);
});
