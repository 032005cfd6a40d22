import { describe, expect, it } from 'vitest';
import { ServiceAnswerError } from '../services/remote-call.ts';
import { documentBlocker, lastEmailedAt } from './blocker.ts';
import { sendRefusal } from './email-errors.ts';
import { sendBody } from './email.api.ts';
import type { EmailDocumentKind } from './email-targets.ts';

describe('the send body', () => {
  const typed = { recipient: 'ana@exemple.fr' };
  const edited = { subject: 'Votre devis', message: 'Bonjour' };
  it.each<[EmailDocumentKind, Parameters<typeof sendBody>[1], ReturnType<typeof sendBody>]>([
    ['quote', {}, undefined],
    ['receipt', {}, undefined],
    ['receipt', { recipient: '' }, undefined],
    ['receipt', typed, typed],
    ['refund_receipt', typed, typed],
    ['product_documents', typed, typed],
    ['quote', typed, undefined],
    ['invoice', typed, undefined],
    ['supplier_order', typed, undefined],
    ['quote', edited, edited],
    ['invoice', { subject: 'Facture F-12' }, { subject: 'Facture F-12', message: '' }],
    ['receipt', { ...typed, message: '' }, { ...typed, subject: '', message: '' }],
    ['refund_receipt', { ...typed, ...edited }, typed],
    ['product_documents', edited, undefined],
  ])('%s with %j sends %j', (kind, input, body) => {
    expect(sendBody(kind, input)).toEqual(body);
  });
});

describe('the blocker of a document', () => {
  it.each([
    [{}, null],
    [{ outdated_reasons: ['lines_changed'], pdf_status: 'failed' }, 'DOCUMENT_OUTDATED'],
    [{ outdated_reasons: [], pdf_status: 'failed', customer_email: '' }, 'DOCUMENT_PDF_FAILED'],
    [{ pdf_status: 'pending', customer_email: '' }, 'DOCUMENT_PDF_NOT_READY'],
    [{ pdf_status: 'done', pdf_url: '' }, 'DOCUMENT_PDF_NOT_READY'],
    [{ pdf_status: 'done', pdf_url: 'https://files/x.pdf', customer_email: '  ' }, 'CUSTOMER_HAS_NO_EMAIL'],
    [{ pdf_status: 'done', customer_email: 'ana@exemple.fr' }, null],
  ])('%j → %s', (fields, reason) => {
    expect(documentBlocker(fields)).toBe(reason);
  });
});

describe('a refused send', () => {
  it.each([
    [new ServiceAnswerError(422, 'INVALID_EMAIL_FORMAT: recipient', {}), 'INVALID_EMAIL_FORMAT', 'INVALID_EMAIL_FORMAT: recipient'],
    [new ServiceAnswerError(409, 'DOCUMENT_PDF_FAILED', {}), 'DOCUMENT_PDF_FAILED', 'DOCUMENT_PDF_FAILED'],
    [new ServiceAnswerError(500, 'MAIL_PROVIDER_DOWN', {}), 'UNKNOWN', 'MAIL_PROVIDER_DOWN'],
    [new ServiceAnswerError(502, '', {}), 'UNKNOWN', 'HTTP 502'],
  ])('%s reads as %s', (error, reason, message) => {
    expect(sendRefusal(error)).toMatchObject({ reason, message });
  });
});

it('the last e-mailed time counts only the sends that reached the provider', () => {
  const send = (status: string, created_at: string) => ({ id: created_at, status, recipient: null, error_code: null, created_at });
  expect(lastEmailedAt([])).toBeNull();
  expect(
    lastEmailedAt([send('delivered', '2026-12-01T09:00:00Z'), send('bounced', '2026-12-03T09:00:00Z'), send('sent', '2026-12-02T09:00:00+01:00'), send('queued', '2026-12-04T09:00:00Z')]),
  ).toBe('2026-12-02T09:00:00+01:00');
});
