import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, test, vi } from 'vitest';
import { chainNodes } from './chain-nodes.ts';
import { invoiceChainState } from './invoice-record.ts';
import { InvoiceChainStrip } from './InvoiceChainStrip';
import { chainLinks, invoiceFixture } from './testing/invoice-fixture.ts';

describe('the chain of a document', () => {
  test.for([
    { name: 'standing', patch: {}, state: 'standing', nodes: [] },
    { name: 'cancelled', patch: chainLinks.cancelled, state: 'cancelled', nodes: ['self:F-2026-0001', 'credit_note:A-2026-0001'] },
    { name: 'replaced', patch: chainLinks.replaced, state: 'replaced', nodes: ['self:F-2026-0001', 'credit_note:A-2026-0001', 'replacement:F-2026-0002'] },
    { name: 'replacement', patch: chainLinks.replacement, state: 'replacement', nodes: ['corrected:F-2026-0001', 'self:F-2026-0002'] },
    { name: 'credit note', patch: chainLinks.credit_note, state: 'credit_note', nodes: ['corrected:F-2026-0001', 'self:A-2026-0001'] },
    {
      name: 'a replacement cancelled in turn, not yet replaced',
      patch: { ...chainLinks.replacement, cancelled_by_id: 'cn-2', cancelled_by_number: 'A-2026-0002' },
      state: 'cancelled',
      nodes: ['corrected:F-2026-0001', 'self:F-2026-0002', 'credit_note:A-2026-0002'],
    },
    {
      name: 'a credit note carrying stray links stays a credit note',
      patch: { ...chainLinks.credit_note, replaced_by_id: 'x', replaced_by_number: 'F-X' },
      state: 'credit_note',
      nodes: ['corrected:F-2026-0001', 'self:A-2026-0001', 'replacement:F-X'],
    },
  ])('$name', ({ patch, state, nodes }) => {
    const invoice = invoiceFixture(patch);
    expect(invoiceChainState(invoice)).toBe(state);
    expect(chainNodes(invoice).map((node) => `${node.role}:${node.number}`)).toEqual(nodes);
  });
});

describe('InvoiceChainStrip', () => {
  it('shows nothing for a standing invoice', () => {
    const { container } = render(<InvoiceChainStrip invoice={invoiceFixture()} onOpen={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows this document unlinked and opens the others', () => {
    const onOpen = vi.fn();
    render(<InvoiceChainStrip invoice={invoiceFixture(chainLinks.replaced)} onOpen={onOpen} />);
    expect(screen.getByRole('region', { name: 'Documents liés' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'F-2026-0001' })).toBeNull();
    expect(screen.getByText('F-2026-0001').closest('[aria-current]')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'F-2026-0002' }));
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: 'inv-2', role: 'replacement' }));
  });
});
