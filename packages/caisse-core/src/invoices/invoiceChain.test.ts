import { describe, expect, test } from 'vitest';
import { invoiceChainState, isSupersededInvoice } from './invoiceChain.ts';

const invoice = { doc_type: 'invoice' as const, replaced_by_number: null, cancelled_by_number: null, corrects_invoice_id: null };

describe('the chain state of a document', () => {
  test.each([
    ['a plain invoice', {}, 'standing', false],
    ['a replacement', { corrects_invoice_id: 'i1' }, 'replacement', false],
    ['a cancelled invoice', { cancelled_by_number: 'AV-2026-1' }, 'cancelled', true],
    ['a replacement later cancelled, not yet replaced', { corrects_invoice_id: 'i1', cancelled_by_number: 'AV-2026-2' }, 'cancelled', true],
    ['a cancelled and replaced invoice', { cancelled_by_number: 'AV-2026-1', replaced_by_number: 'FA-2026-2' }, 'replaced', true],
    ['a credit note, whatever else it carries', { doc_type: 'credit_note', corrects_invoice_id: 'i1', cancelled_by_number: 'x', replaced_by_number: 'y' }, 'credit_note', false],
  ] as const)('%s', (_, fields, state, superseded) => {
    const document = { ...invoice, ...fields };
    expect(invoiceChainState(document)).toBe(state);
    expect(isSupersededInvoice(document)).toBe(superseded);
  });
});
