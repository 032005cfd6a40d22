import { describe, expect, test } from 'vitest';
import { canIssueCreditNote, canIssueReplacement, invoiceNotices, outdatedKey } from './invoice-notices.ts';
import { pagePollInterval } from './invoices.api.ts';
import { chainLinks, invoiceFixture } from './testing/invoice-fixture.ts';

describe('what the panel says and offers by state', () => {
  test.for([
    { name: 'standing', patch: {}, notices: [], creditNote: true, replacement: false },
    { name: 'standing and outdated', patch: { outdated_reasons: ['payments'] }, notices: ['journal.invoice_outdated_payments:credit_note'], creditNote: true, replacement: false },
    { name: 'cancelled, of a sale', patch: chainLinks.cancelled, notices: ['invoice.notice_cancelled:replacement'], creditNote: false, replacement: true },
    { name: 'cancelled, of a booking payment', patch: { ...chainLinks.cancelled, sale_id: null, booking_payment: { journal_entry_id: 'e-1' } }, notices: ['invoice.notice_cancelled:-'], creditNote: false, replacement: false },
    { name: 'cancelled and outdated: only the cancelled notice', patch: { ...chainLinks.cancelled, outdated_reasons: ['customer'] }, notices: ['invoice.notice_cancelled:replacement'], creditNote: false, replacement: true },
    { name: 'replaced', patch: chainLinks.replaced, notices: ['invoice.notice_replaced:-'], creditNote: false, replacement: false },
    { name: 'replacement', patch: chainLinks.replacement, notices: ['invoice.notice_replacement:-'], creditNote: false, replacement: false },
    { name: 'credit note', patch: chainLinks.credit_note, notices: [], creditNote: false, replacement: false },
  ])('$name', ({ patch, notices, creditNote, replacement }) => {
    const invoice = invoiceFixture(patch);
    expect(invoiceNotices(invoice).map((notice) => `${notice.key}:${notice.action ?? '-'}`)).toEqual(notices);
    expect(canIssueCreditNote(invoice)).toBe(creditNote);
    expect(canIssueReplacement(invoice)).toBe(replacement);
  });

  test('the notices name the documents of the chain', () => {
    expect(invoiceNotices(invoiceFixture(chainLinks.replaced))[0]!.values).toEqual({ credit: 'A-2026-0001', replacement: 'F-2026-0002' });
    expect(invoiceNotices(invoiceFixture(chainLinks.replacement))[0]!.values).toEqual({ number: 'F-2026-0001' });
  });

  test.for([
    { reasons: ['payments'], key: 'journal.invoice_outdated_payments' },
    { reasons: ['customer'], key: 'journal.invoice_outdated_customer' },
    { reasons: ['deposits'], key: 'journal.invoice_outdated_deposits' },
    { reasons: ['units'], key: 'journal.invoice_outdated' },
    { reasons: ['payments', 'customer'], key: 'journal.invoice_outdated_several' },
  ])('outdated by $reasons reads $key', ({ reasons, key }) => {
    expect(outdatedKey(reasons)).toBe(key);
  });
});

describe('a page is asked for again while one of its shop invoices waits for its PDF', () => {
  test.for([
    { name: 'all made', rows: [invoiceFixture(), invoiceFixture({ pdf_status: 'failed' })], poll: false },
    { name: 'one pending', rows: [invoiceFixture(), invoiceFixture({ pdf_status: 'pending' })], poll: 3_000 },
    { name: 'a mirrored one pending is the platform’s affair', rows: [invoiceFixture({ source: 'platform', pdf_status: 'pending' })], poll: false },
    { name: 'an empty page', rows: [], poll: false },
  ])('$name', ({ rows, poll }) => {
    expect(pagePollInterval(rows)).toBe(poll);
  });
});
