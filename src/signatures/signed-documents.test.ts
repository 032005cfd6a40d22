import { describe, expect, test } from 'vitest';
import type { SignatureEvidence } from './signature.api.ts';
import { anyPending, chosenEvidence, evidenceLine, mayEmail, openableAs } from './signed-documents.ts';

const row = (fields: Partial<SignatureEvidence>): SignatureEvidence => ({
  id: 'e',
  kind: 'bike_handover',
  subject_id: 's',
  outcome: 'signed',
  revision: null,
  signer_name: 'Julie',
  guardian_name: null,
  method: 'drawn',
  channel: 'till_screen',
  pdf_status: 'ready',
  may_open: true,
  image_erased: false,
  created_at: '2026-12-27T10:00:00Z',
  operator_name: null,
  ...fields,
});

describe('the evidence a subject shows', () => {
  test.each([
    ['signed beats an earlier paper one', [row({ id: 'p', outcome: 'signed_on_paper' }), row({ id: 's' })], 's'],
    ['paper beats without signature', [row({ id: 'w', outcome: 'without_signature' }), row({ id: 'p', outcome: 'signed_on_paper' })], 'p'],
    ['the first of several without signature', [row({ id: 'w1', outcome: 'without_signature' }), row({ id: 'w2', outcome: 'without_signature' })], 'w1'],
    ['none', [], null],
  ])('%s', (_, rows, expected) => {
    expect(chosenEvidence(rows)?.id ?? null).toBe(expected);
  });
});

describe('what a row offers', () => {
  test.each([
    ['a ready copy the owner may open', {}, 'signed_copy', true],
    ['a copy still pending', { pdf_status: 'pending' }, null, false],
    ['a copy an operator may not open', { may_open: false }, null, false],
    ['an erased image: opened, not sent', { image_erased: true }, 'signed_copy', false],
    ['a trade-in attestation: opened, never sent', { kind: 'trade_in_attestation' as const }, 'signed_copy', false],
    ['paper on a paper kind: its form', { outcome: 'signed_on_paper' as const }, 'paper_form', false],
    ['without signature on a quote: nothing', { outcome: 'without_signature' as const, kind: 'quote_acceptance' as const }, null, false],
  ])('%s', (_, fields, opens, emails) => {
    expect([openableAs(row(fields)), mayEmail(row(fields))]).toEqual([opens, emails]);
  });

  test('the list is read again while one copy is pending', () => {
    expect([anyPending([row({}), null]), anyPending([row({}), row({ pdf_status: 'pending' })])]).toEqual([false, true]);
  });

  test.each([
    [{}, 'signature.list_signed_by', { name: 'Julie', date: 'D' }],
    [{ guardian_name: 'Anne' }, 'signature.list_signed_guardian', { guardian: 'Anne', name: 'Julie', date: 'D' }],
    [{ signer_name: null }, 'signature.list_signed_on', { date: 'D' }],
    [{ outcome: 'signed_on_paper' as const }, 'signature.list_paper_by', { name: 'Julie', date: 'D' }],
    [{ outcome: 'without_signature' as const, signer_name: null, operator_name: 'Léa' }, 'signature.list_without', { operator: 'Léa', date: 'D' }],
  ])('line of %o', (fields, key, values) => {
    expect(evidenceLine(row(fields), 'D')).toEqual({ key, values });
  });
});
