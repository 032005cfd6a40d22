import { QueryClient } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import { describe, expect, it, test, vi } from 'vitest';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import { adopt } from '../../services/session.service.ts';
import { chainLinks, invoiceFixture } from '../testing/invoice-fixture.ts';
import type { InvoiceRecord } from '../invoice-record.ts';
import { outdatedWarningKey } from './outdated.ts';
import type { ReissueCalls } from './reissue.ts';
import { startReissue, useReissueRun } from './reissue-runs.ts';

const refused = (code: string) => new ServiceAnswerError(409, code, { message: code });

/** The service's side of a reissue, recording the documents asked for in order. */
function serviceOf(invoice: InvoiceRecord, failing: Partial<Record<'creditNote' | 'replacement', Error>> = {}) {
  const asked: string[] = [];
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const calls: ReissueCalls = {
    read: async () => invoice,
    creditNote: async (id) => {
      asked.push(`credit_note:${id}`);
      if (failing.creditNote) throw failing.creditNote;
    },
    replacement: async (saleId) => {
      asked.push(`replacement:${saleId}`);
      await held;
      if (failing.replacement) throw failing.replacement;
    },
  };
  return { calls, asked, release };
}

describe('reissuing a sale invoice', () => {
  it('cancels a standing invoice with a credit note before its replacement, and refreshes what it changed', async () => {
    adopt('token-1', 'fr');
    const client = new QueryClient();
    const touched = ['invoices', 'journal', 'customer-history', 'sale-detail', 'products'].map((family) => [family, 'token-1'] as const);
    touched.forEach((key) => client.setQueryData(key, {}));
    const service = serviceOf(invoiceFixture({ outdated_reasons: ['payments'] }));
    service.release();
    await startReissue(client, 'sale-a', 'inv-1', service.calls);
    expect(service.asked).toEqual(['credit_note:inv-1', 'replacement:sale-a']);
    expect(touched.map((key) => client.getQueryState(key)?.isInvalidated)).toEqual([true, true, true, true, false]);
  });

  it('goes straight to the replacement of an invoice already cancelled', async () => {
    const service = serviceOf(invoiceFixture({ ...chainLinks.cancelled, outdated_reasons: ['payments'] }));
    service.release();
    await startReissue(new QueryClient(), 'sale-b', 'inv-1', service.calls);
    expect(service.asked).toEqual(['replacement:sale-b']);
  });

  it('ignores a second request while one runs, and shows the step under way', async () => {
    const run = renderHook(() => useReissueRun('sale-c'));
    const service = serviceOf(invoiceFixture());
    const first = startReissue(new QueryClient(), 'sale-c', 'inv-1', service.calls);
    await vi.waitFor(() => expect(run.result.current).toEqual({ step: 'replacement', errorKey: null }));
    await startReissue(new QueryClient(), 'sale-c', 'inv-1', service.calls);
    service.release();
    await first;
    expect(service.asked).toEqual(['credit_note:inv-1', 'replacement:sale-c']);
    expect(run.result.current).toBeNull();
  });

  test.for([
    { name: 'a replacement already issued', failing: { replacement: refused('INVOICE_ALREADY_REPLACED') }, key: 'invoice.error_already_replaced' },
    { name: 'an invoice the service still holds standing', failing: { replacement: refused('INVOICE_NOT_CANCELLED') }, key: 'invoice.error_not_cancelled' },
    { name: 'a credit note that fails', failing: { creditNote: new Error('HTTP 500') }, key: 'invoice.replace_failed' },
  ])('$name stops the reissue with its text', async ({ failing, key }) => {
    const saleId = `sale-${key}`;
    const run = renderHook(() => useReissueRun(saleId));
    const service = serviceOf(invoiceFixture(), failing);
    service.release();
    await startReissue(new QueryClient(), saleId, 'inv-1', service.calls);
    expect(run.result.current).toEqual({ step: null, errorKey: key });
  });
});

test.for([
  { reasons: [], key: null },
  { reasons: ['payments'], key: 'journal.invoice_outdated_payments' },
  { reasons: ['customer'], key: 'journal.invoice_outdated_customer' },
  { reasons: ['deposits'], key: 'journal.invoice_outdated_deposits' },
  { reasons: ['unit'], key: 'journal.invoice_outdated' },
  { reasons: ['payments', 'payments'], key: 'journal.invoice_outdated_payments' },
  { reasons: ['payments', 'customer'], key: 'journal.invoice_outdated_several' },
])('an invoice outdated by $reasons warns with $key', ({ reasons, key }) => {
  expect(outdatedWarningKey(reasons)).toBe(key);
});
