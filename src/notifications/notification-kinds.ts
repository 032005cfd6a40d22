// What each kind of notification looks like in the bell and where it leads. A kind the service
// adds later stays out of the list until it has a row here.

import {
  AlarmClock, Archive, BadgeCheck, Bike, CalendarCheck, CalendarClock, CalendarX, ClipboardList, CreditCard, FileCheck,
  FileClock, FileDown, FileSignature, Gauge, Lock, MailX, MessageSquareReply, PackageCheck, PackageMinus,
  Repeat, ShoppingBag, ShoppingCart, Timer, TimerOff, Truck, UserCheck, Wrench, type LucideIcon,
} from 'lucide-react';
import type { NotificationKind } from '@tarvo/caisse-core';
import { routeOfRecord, type RecordKind } from '../navigation/records.ts';
import type { Route } from '../navigation/routes.ts';

export type NotificationParams = Readonly<Record<string, unknown>>;

/** How a message's values are written: money from cents, days written out, closure numbers padded. */
export interface ValueFormatters {
  money(cents: number): string;
  day(isoDayOrInstant: string): string;
}

export interface NotificationMessage {
  key: string;
  values: Record<string, string | number>;
}

interface KindEntry {
  icon: LucideIcon;
  /** The key's suffix after `notifications.event_<kind>`, chosen from the params. */
  variant?: (params: NotificationParams) => string;
  /** Params written out for the message: money amounts, days and closure numbers. */
  money?: readonly string[];
  days?: readonly string[];
  closures?: readonly string[];
  /** Values computed from several params. */
  derived?: (params: NotificationParams) => Record<string, number>;
  target: Route | null | ((params: NotificationParams) => Route | null);
}

const text = (params: NotificationParams, name: string): string | null => {
  const value = params[name];
  return typeof value === 'string' && value.trim() !== '' ? value : null;
};

const count = (params: NotificationParams, name: string): number => (typeof params[name] === 'number' ? params[name] : 0);

const settings = (section: string, more: Record<string, string | true> = {}): Route => ({ screen: 'settings', section, ...more });

/** Absences of one day, one morning or one afternoon, else of several days. */
const absenceVariant = (params: NotificationParams) => {
  const portion = text(params, 'portion');
  if (portion === 'morning' || portion === 'afternoon') return `_${portion}`;
  return text(params, 'to') && text(params, 'to') !== text(params, 'from') ? '' : '_day';
};

const EMAIL_RECORDS: Record<string, RecordKind> = {
  invoice: 'invoice',
  quote: 'quote',
  receipt: 'sale',
  product_documents: 'sale',
  refund_receipt: 'entry',
  supplier_order: 'supplier_order',
  special_order_arrived: 'special_order',
};

/** The message variant of a failed e-mail, from the kind of document it carried. */
function emailVariant(params: NotificationParams): string {
  const kind = text(params, 'document_kind') ?? '';
  if (kind === 'accountant_export') return '_accountant';
  if (kind === 'workshop_service_reminder') return '_service_reminder';
  if (kind === 'product_documents') return '_product_documents';
  if (kind === 'special_order_arrived') return '_special_order';
  if (kind.startsWith('workshop_appointment_')) return '_appointment';
  return '';
}

/** Where a failed e-mail leads: its document opened in full, else the list of its kind. */
export function emailTarget(params: NotificationParams): Route | null {
  const kind = text(params, 'document_kind') ?? '';
  const id = text(params, 'document_id');
  if (kind === 'signed_document') return null;
  if (kind === 'accountant_export') return settings('accounting', { card: 'accountant' });
  if (kind.startsWith('workshop_')) {
    if (!id) return { screen: 'atelier' };
    if (kind.startsWith('workshop_appointment_')) return { screen: 'atelier', requests: true, requestId: id };
    if (kind === 'workshop_service_reminder') return { screen: 'atelier', objectId: id };
    return { screen: 'atelier', workOrderId: id };
  }
  const record = EMAIL_RECORDS[kind];
  if (id && record) return routeOfRecord({ kind: record, id });
  if (kind === 'quote') return { screen: 'devis' };
  if (kind === 'receipt' || kind === 'refund_receipt' || kind === 'product_documents') return { screen: 'journal' };
  if (kind === 'supplier_order') return { screen: 'approvisionnement', tab: 'orders' };
  if (kind === 'special_order_arrived') return { screen: 'commandesClients' };
  return { screen: 'factures' };
}

const atelier: Route = { screen: 'atelier' };
const requests: Route = { screen: 'atelier', requests: true };

export const notificationKinds: Record<NotificationKind, KindEntry> = {
  tarvo_order_received: {
    icon: ShoppingBag,
    variant: (params) => (params.elsewhere === true && text(params, 'shop') ? '_elsewhere' : text(params, 'starts_on') ? '_at' : ''),
    days: ['starts_on'],
    target: { screen: 'reservations' },
  },
  tarvo_order_failed: { icon: CalendarX, target: { screen: 'reservations' } },
  email_delivery_failed: { icon: MailX, variant: emailVariant, target: emailTarget },
  fiscal_closure_automatic: { icon: FileCheck, money: ['net_ttc_cents'], closures: ['closure_number'], target: { screen: 'journal' } },
  fiscal_closure_missed: { icon: FileClock, days: ['business_date'], target: { screen: 'journal' } },
  quote_expiring: { icon: Timer, days: ['expires_on'], target: { screen: 'devis' } },
  quote_expired: { icon: TimerOff, target: { screen: 'devis' } },
  operator_invitation_accepted: { icon: UserCheck, target: settings('users') },
  register_locked_out: { icon: Lock, target: null },
  accounting_export_ready: { icon: FileDown, target: { screen: 'journal' } },
  archive_export_failed: { icon: Archive, target: { screen: 'clotures' } },
  stock_low_digest: { icon: PackageMinus, target: { screen: 'approvisionnement' } },
  stock_expiry_digest: { icon: CalendarClock, derived: (params) => ({ count: count(params, 'passed') + count(params, 'soon') }), target: { screen: 'sorties', view: 'dates' } },
  platform_push_refused: { icon: CalendarX, target: { screen: 'reservations' } },
  platform_cash_refund_without_drawer: { icon: ShoppingCart, money: ['amount_cents'], target: { screen: 'reservations' } },
  attestation_to_sign: { icon: FileSignature, target: settings('attestation') },
  exchange_not_completed: { icon: Repeat, target: { screen: 'journal' } },
  invoice_export_ready: { icon: FileDown, target: { screen: 'factures' } },
  quote_export_ready: { icon: FileDown, target: { screen: 'devis' } },
  supply_export_ready: {
    icon: Truck,
    target: (params) => ({ screen: 'approvisionnement', tab: text(params, 'export_kind') === 'supply_documents' ? 'documents' : 'invoices' }),
  },
  fleet_bookings_unresolved: { icon: Bike, target: atelier },
  fleet_repair_blocked_by_sister: { icon: Bike, target: atelier },
  work_order_from_platform: { icon: Wrench, target: atelier },
  workshop_parts_arrived: { icon: PackageCheck, target: atelier },
  quote_answered_online: { icon: MessageSquareReply, target: atelier },
  appointment_request_received: { icon: CalendarCheck, days: ['day'], target: requests },
  appointment_request_customer_action: { icon: CalendarClock, variant: (params) => (text(params, 'day') ? '_dated' : ''), days: ['day'], target: requests },
  appointment_request_acknowledged: { icon: BadgeCheck, target: requests },
  staff_forgotten_punch_declared: { icon: AlarmClock, days: ['day'], target: settings('staff_time') },
  staff_absence_requested: { icon: CalendarClock, variant: absenceVariant, days: ['from', 'to'], target: settings('staff_time') },
  staff_absence_request_decided: { icon: CalendarCheck, variant: absenceVariant, days: ['from', 'to'], target: settings('my_hours') },
  staff_forgotten_punch_decided: { icon: AlarmClock, days: ['day'], target: settings('my_hours') },
  workorder_overdue_digest: { icon: ClipboardList, target: { screen: 'atelier', filter: 'overdue' } },
  card_refund_failed: { icon: CreditCard, money: ['amount_cents'], target: { screen: 'caisse' } },
  maintenance_due_digest: { icon: Gauge, target: { screen: 'entretien', open: 'todo' } },
};

export const isKnownKind = (kind: unknown): kind is NotificationKind => typeof kind === 'string' && Object.hasOwn(notificationKinds, kind);

/** The message key and values of a notification: the params, with money, days and closures written out. */
export function notificationMessage(kind: NotificationKind, params: NotificationParams, format: ValueFormatters): NotificationMessage {
  const entry = notificationKinds[kind];
  const values: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(params)) if (typeof value === 'string' || typeof value === 'number') values[name] = value;
  for (const name of entry.money ?? []) if (typeof params[name] === 'number') values[name.replace(/_cents$/, '')] = format.money(params[name]);
  for (const name of entry.days ?? []) if (text(params, name)) values[name] = format.day(text(params, name)!);
  for (const name of entry.closures ?? []) if (typeof params[name] === 'number') values[name] = String(params[name]).padStart(6, '0');
  Object.assign(values, entry.derived?.(params));
  return { key: `notifications.event_${kind}${entry.variant?.(params) ?? ''}`, values };
}

export function notificationTarget(kind: NotificationKind, params: NotificationParams): Route | null {
  const { target } = notificationKinds[kind];
  return typeof target === 'function' ? target(params) : target;
}

export const notificationIcon = (kind: NotificationKind): LucideIcon => notificationKinds[kind].icon;
