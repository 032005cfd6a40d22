import { describe, expect, test } from 'vitest';
import { BLANK_TICKET, type TicketContext } from '../../till/ticket/ticket-state.ts';
import { customerChangeable } from './TicketCustomerSlot';

const balance: TicketContext = {
  kind: 'balance',
  context: { orderId: 'o', productId: 'p', label: { productName: 'Vélo', variantLabel: null }, payCents: 5_000, expectedBalanceCents: 9_000, vatRate: 20, customerId: 'c-1' },
};
const quoteEdit = (customerLocked: 'deposit' | 'approval' | null): TicketContext => ({ kind: 'quote_edit', context: { quoteNumber: 'DEV-000004', holds: [], customerLocked } });

describe('the ticket’s customer may be chosen', () => {
  test.each<[string, TicketContext | null, boolean]>([
    ['on a plain sale', null, true],
    ['on a special order being drafted', { kind: 'special_order', context: { expectedOn: '', notifyOnArrival: true } } as TicketContext, true],
    ['on a quote being edited', quoteEdit(null), true],
    ['not on a quote whose deposit fixed its customer', quoteEdit('deposit'), false],
    ['not on a booking’s balance', balance, false],
  ])('%s', (_, context, expected) => {
    expect(customerChangeable({ ...BLANK_TICKET, context })).toBe(expected);
  });
});
