import { NOTIFICATION_KINDS } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { parseRoute, formatRoute, type Route } from '../navigation/routes.ts';
import { emailTarget, notificationKinds, notificationMessage, notificationTarget } from './notification-kinds.ts';
import { readNotificationList } from './notifications.api.ts';

const format = { money: (cents: number) => `${cents / 100} €`, day: (day: string) => `day ${day}` };

describe('the notification list', () => {
  test('an item of a kind this till does not know is left out; the unread count stays the service’s', () => {
    const list = readNotificationList({
      items: [
        { id: 'a', kind: 'stock_low_digest', severity: 'info', params: { count: 2 }, created_at: '2026-12-20T09:00:00Z', read_at: null },
        { id: 'b', kind: 'lottery_won', severity: 'info', params: {}, created_at: '2026-12-20T08:00:00Z', read_at: null },
        { id: 'c', kind: 'card_refund_failed', severity: 'alarming', params: {}, created_at: '2026-12-20T07:00:00Z', read_at: null },
        { id: 'd', kind: 'quote_expired', severity: 'warning', params: null, created_at: '2026-12-20T06:00:00Z', read_at: '2026-12-20T06:30:00Z' },
      ],
      unread: 3,
    });
    expect(list.items.map((item) => item.id)).toEqual(['a', 'd']);
    expect(list.items[1]!.params).toEqual({});
    expect(list.unread).toBe(3);
  });
});

describe('the kind registry', () => {
  test('holds every kind the service raises, each with a target that writes to an address and back', () => {
    expect(Object.keys(notificationKinds).sort()).toEqual([...NOTIFICATION_KINDS].sort());
    for (const kind of NOTIFICATION_KINDS) {
      const target = notificationTarget(kind, { document_kind: 'invoice', document_id: 'f-1', export_kind: 'supply_documents' });
      if (target) expect(parseRoute(formatRoute(target)), kind).toEqual(target);
    }
  });

  test.for<[string, Parameters<typeof notificationMessage>[0], Record<string, unknown>, string, Record<string, unknown>]>([
    ['a plain kind keeps its params', 'stock_low_digest', { count: 4 }, 'notifications.event_stock_low_digest', { count: 4 }],
    ['short-dated stock counts passed and soon together', 'stock_expiry_digest', { passed: 2, soon: 3 }, 'notifications.event_stock_expiry_digest', { passed: 2, soon: 3, count: 5 }],
    ['a closure: number padded, net total in money', 'fiscal_closure_automatic', { closure_number: 12, net_ttc_cents: 12_050 }, 'notifications.event_fiscal_closure_automatic', { closure_number: '000012', net_ttc: '120.5 €', net_ttc_cents: 12_050 }],
    ['an online order elsewhere', 'tarvo_order_received', { customer: 'Ana', elsewhere: true, shop: 'Annecy' }, 'notifications.event_tarvo_order_received_elsewhere', { customer: 'Ana', shop: 'Annecy' }],
    ['an online order with its day', 'tarvo_order_received', { customer: 'Ana', starts_on: '2026-12-24' }, 'notifications.event_tarvo_order_received_at', { customer: 'Ana', starts_on: 'day 2026-12-24' }],
    ['a failed accountant e-mail', 'email_delivery_failed', { document_kind: 'accountant_export', recipient: 'c@x.fr' }, 'notifications.event_email_delivery_failed_accountant', { document_kind: 'accountant_export', recipient: 'c@x.fr' }],
    ['a failed appointment e-mail', 'email_delivery_failed', { document_kind: 'workshop_appointment_moved' }, 'notifications.event_email_delivery_failed_appointment', { document_kind: 'workshop_appointment_moved' }],
    ['an absence of one morning', 'staff_absence_requested', { name: 'Léo', from: '2026-12-21', portion: 'morning' }, 'notifications.event_staff_absence_requested_morning', { name: 'Léo', from: 'day 2026-12-21', portion: 'morning' }],
    ['an absence of one day', 'staff_absence_request_decided', { from: '2026-12-21', to: '2026-12-21' }, 'notifications.event_staff_absence_request_decided_day', { from: 'day 2026-12-21', to: 'day 2026-12-21' }],
    ['an absence of several days', 'staff_absence_requested', { name: 'Léo', from: '2026-12-21', to: '2026-12-23' }, 'notifications.event_staff_absence_requested', { name: 'Léo', from: 'day 2026-12-21', to: 'day 2026-12-23' }],
    ['a customer action with a day', 'appointment_request_customer_action', { customer: 'Ana', day: '2026-12-22' }, 'notifications.event_appointment_request_customer_action_dated', { customer: 'Ana', day: 'day 2026-12-22' }],
  ])('%s', ([, kind, params, key, values]) => expect(notificationMessage(kind, params, format)).toEqual({ key, values }));

  test.for<[string, Record<string, unknown>, Route | null]>([
    ['an invoice', { document_kind: 'invoice', document_id: 'f-1' }, { screen: 'factures', invoiceId: 'f-1' }],
    ['a receipt', { document_kind: 'receipt', document_id: 's-1' }, { screen: 'journal', saleId: 's-1' }],
    ['product documents', { document_kind: 'product_documents', document_id: 's-1' }, { screen: 'journal', saleId: 's-1' }],
    ['a refund receipt', { document_kind: 'refund_receipt', document_id: 'e-1' }, { screen: 'journal', entryId: 'e-1' }],
    ['a special order notice', { document_kind: 'special_order_arrived', document_id: 'q-1' }, { screen: 'commandesClients', quoteId: 'q-1' }],
    ['an appointment e-mail', { document_kind: 'workshop_appointment_moved', document_id: 'r-1' }, { screen: 'atelier', requests: true, requestId: 'r-1' }],
    ['a service reminder', { document_kind: 'workshop_service_reminder', document_id: 'o-1' }, { screen: 'atelier', objectId: 'o-1' }],
    ['another workshop e-mail', { document_kind: 'workshop_ready', document_id: 'w-1' }, { screen: 'atelier', workOrderId: 'w-1' }],
    ['the accountant’s export', { document_kind: 'accountant_export' }, { screen: 'settings', section: 'accounting', card: 'accountant' }],
    ['a signed document', { document_kind: 'signed_document', document_id: 'x' }, null],
    ['a quote without id', { document_kind: 'quote' }, { screen: 'devis' }],
    ['a refund receipt without id', { document_kind: 'refund_receipt' }, { screen: 'journal' }],
    ['a supplier order without id', { document_kind: 'supplier_order' }, { screen: 'approvisionnement', tab: 'orders' }],
    ['anything else without id', { document_kind: 'invoice' }, { screen: 'factures' }],
  ])('a failed e-mail of %s', ([, params, expected]) => expect(emailTarget(params)).toEqual(expected));
});
