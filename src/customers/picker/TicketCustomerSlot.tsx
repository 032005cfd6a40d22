import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { ticketLocked } from '../../till/payment/sale-submission.ts';
import { useTillSubmission } from '../../till/payment/submission-store.ts';
import type { TicketState } from '../../till/ticket/ticket-state.ts';
import { tillTicket } from '../../till/ticket/till-ticket.ts';
import { ticketCustomerOf } from '../customer-record.ts';
import { CustomerPickerDialog } from './CustomerPickerDialog';
import './ticket-customer.css';

/** Whether the cashier may choose the ticket's customer: a context tied to a customer (a booking, a quote, a return) keeps its own. */
export function customerChangeable(ticket: TicketState): boolean {
  const context = ticket.context;
  if (context === null || context.kind === 'special_order') return true;
  return context.kind === 'quote_edit' && context.context.customerLocked === null;
}

/** The ticket's customer: shown, chosen with the picker, or removed. */
export function TicketCustomerSlot({ ticket }: { ticket: TicketState }) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const locked = ticketLocked(useTillSubmission());
  const [picking, setPicking] = useState(false);
  const customer = ticket.customer;
  const changeable = !locked && customerChangeable(ticket) && permissions.has('can_view_customers');
  return (
    <div className="tv-till__customer" data-testid="ticket-customer">
      <HStack gap="sm" justify="space-between">
        <Text tone={customer ? 'default' : 'muted'} weight={customer ? 'medium' : undefined} truncate>
          {customer ? customer.name : t('customer_form.ticket_customer_none')}
        </Text>
        {changeable && (
          <HStack gap="xs">
            <Button size="sm" variant="outline" onClick={() => setPicking(true)} testId="ticket-customer-pick">
              {t(customer ? 'customer_form.ticket_customer_change' : 'customer_form.ticket_customer_pick')}
            </Button>
            {customer && (
              <Button size="sm" variant="ghost" onClick={() => tillTicket.setSelectedCustomer(null)} testId="ticket-customer-remove">
                {t('customer_form.ticket_customer_remove')}
              </Button>
            )}
          </HStack>
        )}
      </HStack>
      {picking && <CustomerPickerDialog onPick={(record) => tillTicket.setSelectedCustomer(ticketCustomerOf(record))} onClose={() => setPicking(false)} />}
    </div>
  );
}
